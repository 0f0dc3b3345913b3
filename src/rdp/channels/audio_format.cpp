#include "rdp/channels/audio_format.h"

#include "desktop/connect_settings.h"
#include "desktop/connection_flags.h"

namespace zerb::channels {
namespace {

constexpr size_t kFormatHeaderSize = 18;

bool hasUsualShape(const AUDIO_FORMAT& format) {
  const uint32_t rate = format.nSamplesPerSec;
  const uint16_t bits = format.wBitsPerSample;
  return format.isMonoOrStereo() && (rate == 11025 || rate == 22050 || rate == 44100) &&
         (bits == 4 || bits == 8 || bits == 16);
}

int resolveQualityLevel() {
  const bool isFast = gConnectedToNetwork == 1 && gDeviceBogoSpeed > 1;
  int automatic = kSoundAutomatic;
  gSoundQualityPref.compare_exchange_strong(automatic, isFast ? kSoundMedium : kSoundLow);
  return gSoundQualityPref;
}

}  // namespace

AUDIO_FORMAT readAudioFormatFields(ByteReader& in) {
  return {in.u16le(), in.u16le(), in.u32le(), in.u32le(), in.u16le(), in.u16le()};
}

void writeAudioFormat(ByteWriter& out, const AUDIO_FORMAT& format) {
  out.u16le(format.wFormatTag).u16le(format.nChannels).u32le(format.nSamplesPerSec);
  out.u32le(format.nAvgBytesPerSec).u16le(format.nBlockAlign).u16le(format.wBitsPerSample);
  out.u16le(uint16_t(format.extra.size())).bytes(format.extra);
}

std::vector<AUDIO_FORMAT> chooseAudioFormats(ByteReader in, size_t count,
                                             bool (*accepts)(const AUDIO_FORMAT&),
                                             FormatListLimits limits) {
  std::vector<AUDIO_FORMAT> kept;
  for (; count > 0 && kept.size() < limits.count; --count) {
    AUDIO_FORMAT format = readAudioFormatFields(in);
    format.extra = toBytes(in.bytes(in.u16le()));
    if (!in.ok()) break;
    const size_t size = kFormatHeaderSize + format.extra.size();
    if (size > limits.bytes || !accepts(format)) continue;
    limits.bytes -= size;
    kept.push_back(std::move(format));
  }
  return kept;
}

bool client_audio_format_supported(const AUDIO_FORMAT& format) {
  if (gSoundQualityPref == kSoundOff || !hasUsualShape(format)) return false;
  const int level = resolveQualityLevel();
  const bool isLow = level == kSoundLow;
  const bool isAboveLow = level == kSoundMedium || level == kSoundHigh || level == kSoundAtServer;
  const uint32_t rate = format.nSamplesPerSec;
  const uint16_t bits = format.wBitsPerSample;

  switch (format.wFormatTag) {
    case kFormatPcm: {
      const bool isSmall = bits == 8 || format.nChannels == 1 || rate == 11025;
      return level == kSoundHigh || (isAboveLow && isSmall);
    }
    case kFormatALaw:
    case kFormatMuLaw: return isAboveLow && bits == 8;
    case kFormatAdpcm: return bits == 4 && (isLow ? rate <= 22050 : isAboveLow && rate >= 22050);
    default: return false;
  }
}

}  // namespace zerb::channels
