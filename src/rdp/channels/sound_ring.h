// The remote computer's sound on its way to the device: a ring that the session thread fills and
// the output's thread empties. Neither waits for the other, takes a lock or allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "base/clock.h"

namespace zerb {

// The one format of the ring and the output, with signed 16-bit samples.
inline constexpr int gAudioSampleRate = 22050;
inline constexpr int gAudioNumChannels = 2;

// The gain that the server has set, which outlives its session.
inline constexpr int32_t kUnityGain = 1 << 15;
inline std::atomic<int32_t> gRemotelySetSoundVolume = kUnityGain;

struct StereoFrame {
  int16_t left = 0;
  int16_t right = 0;
};

class SoundRing {
 public:
  // In frames. Playing starts when more than half a second waits, and again after each time that
  // the ring ran dry. A backlog of more than about ten seconds is skipped.
  static constexpr uint64_t kCapacity = 0x40000;
  static constexpr uint64_t kStartThreshold = gAudioSampleRate / 2;
  static constexpr uint64_t kLargestBacklog = 0x38000;

  // For the writer.

  // Drops whatever has not been played.
  void restart();
  // Appends frames. What an earlier sound left behind half a minute ago is dropped first.
  void write(std::span<const StereoFrame> frames);

  // For the reader: fills a buffer of interleaved samples, with silence where there is no sound.
  void audioQOutputCallback(std::span<int16_t> samples);

 private:
  // Atomic, because a writer that is a whole ring ahead overwrites what may be being read.
  std::array<std::atomic<uint32_t>, kCapacity> frames_{};
  // Frames since the start of the program: written, and no longer wanted.
  std::atomic<uint64_t> sndBufIn_ = 0;
  std::atomic<uint64_t> restartedAt_ = 0;

  // The writer's own.
  TimePoint lastWrite_;

  // The reader's own.
  uint64_t sndBufOut_ = 0;
  bool fullEnoughToStart_ = false;
};

extern SoundRing gSndBuf1;

// Names what starts the device's output. It is called on the session thread for every block of
// sound, whether or not the output runs already.
void setSoundStarter(std::function<void()> start);
void startDeviceSound();

}  // namespace zerb
