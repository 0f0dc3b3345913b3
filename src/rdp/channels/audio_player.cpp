#include "rdp/channels/audio_player.h"

#include "rdp/channels/audio_codecs.h"
#include "rdp/channels/wave_file.h"

namespace zerb::channels {
namespace {

constexpr uint32_t kDoubleRate = 2 * gAudioSampleRate;
constexpr uint32_t kHalfRate = gAudioSampleRate / 2;

int16_t average(int16_t a, int16_t b) {
  return int16_t((a + b) >> 1);
}

}  // namespace

void client_audio_set_volume(uint32_t dwVolume) {
  gRemotelySetSoundVolume = int32_t((dwVolume >> 16) * kUnityGain / (kAnnouncedVolume >> 16));
}

AudioPlayer::Outcome AudioPlayer::client_audio_write(ByteSpan block, const AUDIO_FORMAT& format) {
  startDeviceSound();
  if (!isRiff(block)) return play(block, format);

  Outcome outcome = Outcome::Failed;
  for (ByteReader in(block); !in.empty();) {
    const std::optional<WaveFile> file = parse_wave_buffer(in);
    if (!file || file->data.empty()) break;
    const Outcome latest = play(file->data, file->format);
    if (outcome != Outcome::Played) outcome = latest;
    if (latest == Outcome::Failed) break;
  }
  return outcome;
}

AudioPlayer::Outcome AudioPlayer::play(ByteSpan data, const AUDIO_FORMAT& format) {
  if (!format.isMonoOrStereo()) return Outcome::Failed;
  if (format.wFormatTag == kFormatAdpcm) return play_adpcm(data, format);
  iphone_audio_write_data(data, format);
  return Outcome::Played;
}

AudioPlayer::Outcome AudioPlayer::play_adpcm(ByteSpan data, const AUDIO_FORMAT& format) {
  adpcmbuf_.clear();
  if (!msadpcm_decoder(data, format, adpcmbuf_)) return Outcome::Failed;
  if (adpcmbuf_.empty()) return Outcome::TooShort;
  iphone_audio_write_data(adpcmbuf_.span(), format);
  return Outcome::Played;
}

// ADPCM has been decoded by now. PCM of any other size than these two stays silent.
void AudioPlayer::iphone_audio_write_data(ByteSpan data, const AUDIO_FORMAT& format) {
  frames_.clear();
  if (format.wFormatTag == kFormatALaw) {
    convert(data, format, [](ByteReader& in) { return expandALaw(in.u8()); });
  } else if (format.wFormatTag == kFormatMuLaw) {
    convert(data, format, [](ByteReader& in) { return expandMuLaw(in.u8()); });
  } else if (format.wFormatTag == kFormatAdpcm || format.wBitsPerSample == 16) {
    convert(data, format, [](ByteReader& in) { return in.i16le(); });
  } else if (format.wBitsPerSample == 8) {
    convert(data, format, [](ByteReader& in) { return int16_t((in.u8() - 128) * 256); });
  }
  gSndBuf1.write(frames_);
}

template <typename ReadSample>
void AudioPlayer::convert(ByteReader in, const AUDIO_FORMAT& format, ReadSample readSample) {
  if (format.nSamplesPerSec != kDoubleRate) unpaired_.reset();
  while (true) {
    const int16_t left = readSample(in);
    const int16_t right = format.nChannels == 2 ? readSample(in) : left;
    if (!in.ok()) return;
    resample({left, right}, format.nSamplesPerSec);
  }
}

void AudioPlayer::resample(StereoFrame frame, uint32_t rate) {
  if (rate != kDoubleRate) {
    frames_.push_back(frame);
    if (rate == kHalfRate) frames_.push_back(frame);
  } else if (const auto first = std::exchange(unpaired_, std::nullopt)) {
    frames_.push_back({average(first->left, frame.left), average(first->right, frame.right)});
  } else {
    unpaired_ = frame;
  }
}

}  // namespace zerb::channels
