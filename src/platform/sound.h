// Sound output. Without a sound device everything here is silent and nothing fails.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace zerb::platform {

// A stream of signed 16-bit samples that the device pulls, on a thread of its own. Any thread may
// start and stop it; requests take effect in the order they were made.
class SoundOutput {
 public:
  struct Format {
    int sampleRate = 22050;
    int channels = 2;
    int framesPerBuffer = 2048;
  };

  // Fills one whole buffer of interleaved samples, with silence where there is nothing to play.
  // Runs on the output's thread and must not block or call the output.
  using Source = std::function<void(std::span<std::int16_t> samples)>;

  SoundOutput(Format format, Source source);
  ~SoundOutput();

  // Returns without waiting for the device.
  void start();

  // The source is not called after this returns.
  void stop();

  // Started and not stopped since, whether or not there is a device.
  bool isRunning() const;

 private:
  class Player;
  std::unique_ptr<Player> player_;
};

// Plays one of the short sounds, "tock" or "CameraShutter", and returns at once. Main thread only.
void playShortSound(const QString& name);

// Sends short sounds to `player` in place of the device, for tests; an empty one restores it.
void setShortSoundPlayer(std::function<void(const QString& name)> player);

}  // namespace zerb::platform
