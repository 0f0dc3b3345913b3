#include "rdp/channels/sound_ring.h"

#include <algorithm>
#include <utility>

#include "rdp/channels/shared_slot.h"

namespace zerb {
namespace {

constexpr auto kLongestPause = 30s;

channels::SharedSlot<std::function<void()>> gSoundStarter;

// Scales one channel, carrying each sample's rounding error over to the next.
class Gain {
 public:
  explicit Gain(int32_t gain) : gain_(gain) {}

  int16_t operator()(int16_t sample) {
    const int64_t sum = sample * gain_ + carry_;
    carry_ = sum & (kUnityGain - 1);
    return int16_t(std::clamp<int64_t>(sum >> 15, INT16_MIN, INT16_MAX));
  }

 private:
  int64_t gain_;
  int64_t carry_ = kUnityGain / 2 - 1;
};

}  // namespace

// All zero, so that it takes no memory until sound is played.
constinit SoundRing gSndBuf1;

void SoundRing::restart() {
  restartedAt_ = sndBufIn_.load();
}

void SoundRing::write(std::span<const StereoFrame> frames) {
  const TimePoint now = Clock::now();
  if (now - std::exchange(lastWrite_, now) > kLongestPause) restart();

  uint64_t position = sndBufIn_;
  for (const StereoFrame frame : frames) {
    const uint32_t packed = uint16_t(frame.left) | uint32_t{uint16_t(frame.right)} << 16;
    frames_[position++ % kCapacity].store(packed, std::memory_order_relaxed);
  }
  sndBufIn_ = position;
}

void SoundRing::audioQOutputCallback(std::span<int16_t> samples) {
  if (const uint64_t restartedAt = restartedAt_; sndBufOut_ < restartedAt) {
    sndBufOut_ = restartedAt;
    fullEnoughToStart_ = false;
  }
  const uint64_t end = sndBufIn_;
  const uint64_t waiting = end - sndBufOut_;
  fullEnoughToStart_ = waiting > (fullEnoughToStart_ ? 0 : kStartThreshold);
  if (waiting > kLargestBacklog) sndBufOut_ = end;

  std::ranges::fill(samples, 0);
  if (!fullEnoughToStart_) return;
  Gain left(gRemotelySetSoundVolume);
  Gain right = left;
  for (size_t i = 0; i + 1 < samples.size() && sndBufOut_ < end; i += 2) {
    const uint32_t packed = frames_[sndBufOut_++ % kCapacity].load(std::memory_order_relaxed);
    samples[i] = left(int16_t(packed));
    samples[i + 1] = right(int16_t(packed >> 16));
  }
}

void setSoundStarter(std::function<void()> start) {
  gSoundStarter.set(std::move(start));
}

void startDeviceSound() {
  if (const auto start = gSoundStarter.get(); *start) (*start)();
}

}  // namespace zerb
