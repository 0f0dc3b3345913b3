// Plays the sound ring on the device.
#pragma once

#include "platform/sound.h"

namespace zerb {

// There is one at a time, for the ring has one reader. Any thread may start and stop it. Its end
// stops the output and gives up the device.
class AudioController {
 public:
  AudioController();

  void startSoundOutput() { output_.start(); }
  void stopSoundOutput() { output_.stop(); }
  bool soundOutputIsRunning() const { return output_.isRunning(); }

 private:
  platform::SoundOutput output_;
};

}  // namespace zerb
