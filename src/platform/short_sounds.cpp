// The short sounds are computed: each is a few damped strikes, part tone and part noise.

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <numbers>
#include <random>
#include <vector>

#include "platform/sound.h"
#include "platform/timer.h"

namespace zerb::platform {
namespace {

constexpr SoundOutput::Format kFormat{.sampleRate = 22050, .channels = 1, .framesPerBuffer = 384};
constexpr std::chrono::seconds kKeepDeviceOpen{3};

struct Strike {
  const char* sound;
  double start;  // Seconds.
  double decay;  // Seconds in which the level falls to 1/e.
  double pitch;  // Hertz.
  double toneLevel;
  double noiseLevel;
};

// Rows of the same name form one sound and must stand in order of start, because render only
// appends. Tone and noise level together must not exceed 1, or the sample would leave the 16-bit
// range.
constexpr Strike kStrikes[] = {
    {"tock", 0.0, 0.004, 1300, 0.35, 0.06},
    {"CameraShutter", 0.0, 0.012, 2400, 0.10, 0.40},
    {"CameraShutter", 0.11, 0.018, 900, 0.15, 0.35},
};

std::deque<std::int16_t> render(const QString& name) {
  // After six decays the level is e^-6, about 0.0025 of the start, and the strike is cut off.
  constexpr double kDecaysUntilSilent = 6;
  std::deque<std::int16_t> samples;
  // Seeded alike each time, so a sound has the same noise whenever it is played.
  std::minstd_rand generator;
  std::uniform_real_distribution<double> noise(-1, 1);
  for (const Strike& strike : kStrikes) {
    if (name != strike.sound) continue;
    // Fills up with silence to the start of the strike. The second shutter strike starts at sample
    // 2425 (0.11 * 22050), well after the first has ended at 0.072 s. Starting before that end
    // would cut the first one short.
    samples.resize(static_cast<std::size_t>(strike.start * kFormat.sampleRate));
    for (double time = 0; time < kDecaysUntilSilent * strike.decay;
         time += 1. / kFormat.sampleRate) {
      const double wave = strike.toneLevel * std::sin(2 * std::numbers::pi * strike.pitch * time) +
                          strike.noiseLevel * noise(generator);
      samples.push_back(
          static_cast<std::int16_t>(INT16_MAX * wave * std::exp(-time / strike.decay)));
    }
  }
  return samples;
}

// Holds the device for a moment after each sound, so that the clicks of typing come without delay.
class ShortSoundPlayer {
 public:
  void play(const QString& name) {
    // Computed before the lock is taken, so that fill is not kept waiting.
    std::deque<std::int16_t> samples = render(name);
    if (samples.empty()) return;
    {
      const std::lock_guard lock(mutex_);
      // A new sound replaces what is left of the last one. The old samples are freed after the
      // lock is released.
      remaining_.swap(samples);
    }
    output_.start();
    idleTimer_.start(kKeepDeviceOpen, [this] { output_.stop(); });
  }

 private:
  void fill(std::span<std::int16_t> buffer) {
    const std::lock_guard lock(mutex_);
    for (std::int16_t& sample : buffer) {
      // Once the samples run out the buffer is filled with silence.
      sample = remaining_.empty() ? std::int16_t{0} : remaining_.front();
      if (!remaining_.empty()) remaining_.pop_front();
    }
  }

  std::mutex mutex_;
  std::deque<std::int16_t> remaining_;
  // Declared after the mutex and the samples, and so destroyed before them, because its callback
  // uses both. The timer, whose handler uses the output, goes first of all.
  SoundOutput output_{kFormat, [this](std::span<std::int16_t> buffer) { fill(buffer); }};
  Timer idleTimer_;
};

std::unique_ptr<ShortSoundPlayer> gPlayer;
std::function<void(const QString&)> gSubstitute;

}  // namespace

void playShortSound(const QString& name) {
  if (gSubstitute) return gSubstitute(name);
  if (!gPlayer) {
    gPlayer = std::make_unique<ShortSoundPlayer>();
    // Runs while QCoreApplication is being destroyed, so the player does not last until the
    // globals are torn down.
    qAddPostRoutine([] { gPlayer.reset(); });
  }
  gPlayer->play(name);
}

void setShortSoundPlayer(std::function<void(const QString& name)> player) {
  gSubstitute = std::move(player);
}

}  // namespace zerb::platform
