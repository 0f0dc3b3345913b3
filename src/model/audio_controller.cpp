/*
 * Builds the device output so that its callback hands each span of samples to the sound ring
 * gSndBuf1.
 */
#include "model/audio_controller.h"

#include "rdp/channels/sound_ring.h"

namespace zerb {
namespace {

// About 93 ms.
constexpr int kFramesPerBuffer = 2048;

}  // namespace

AudioController::AudioController()
    : output_({gAudioSampleRate, gAudioNumChannels, kFramesPerBuffer},
              [](std::span<std::int16_t> samples) { gSndBuf1.audioQOutputCallback(samples); }) {}

}  // namespace zerb
