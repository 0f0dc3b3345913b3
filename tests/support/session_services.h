// Private copies of the services of a desktop session: sound and the keyring.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/server.h"

namespace zerb::test {

// A sound server whose only output is 16-bit stereo and can be recorded bit for bit.
class SoundServer : public Server {
 public:
  explicit SoundServer(int sampleRate = 44100);

  // The value for PULSE_SERVER.
  std::string socketAddress() const { return "unix:" + dir().file("socket"); }
  // Returns once the recording runs.
  void startRecording();
  // The interleaved samples played since then, silence included.
  std::vector<int16_t> recorded() const;

 private:
  int sampleRate_;
  std::unique_ptr<Process> recorder_;
};

// An unlocked, empty keyring on a session bus of its own. `kill` ends the keyring, not the bus.
class SecretService : public Server {
 public:
  SecretService();

  // The value for DBUS_SESSION_BUS_ADDRESS.
  std::string busAddress() const { return "unix:path=" + dir().file("bus"); }

 private:
  std::unique_ptr<Process> bus_;
};

}  // namespace zerb::test
