// The description of a sound format, and which formats the device accepts.
#pragma once

#include <vector>

#include "base/bytes.h"

namespace zerb::channels {

// Values of wFormatTag.
inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatAdpcm = 2;
inline constexpr uint16_t kFormatALaw = 6;
inline constexpr uint16_t kFormatMuLaw = 7;

struct AUDIO_FORMAT {
  bool isMonoOrStereo() const { return nChannels == 1 || nChannels == 2; }

  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  Bytes extra = {};
};

// Reads the 16 bytes in front of the extra bytes' size.
AUDIO_FORMAT readAudioFormatFields(ByteReader& in);
void writeAudioFormat(ByteWriter& out, const AUDIO_FORMAT& format);

struct FormatListLimits {
  size_t count = 0;
  size_t bytes = 0;  // when written
};

// Reads a list of `count` formats, as far as it is whole, and keeps in their order those that
// `accepts` wants and the limits have room for.
std::vector<AUDIO_FORMAT> chooseAudioFormats(ByteReader in, size_t count,
                                             bool (*accepts)(const AUDIO_FORMAT&),
                                             FormatListLimits limits);

// Whether the level in gSoundQualityPref allows the format. The automatic level is replaced there
// by the one that suits the network.
bool client_audio_format_supported(const AUDIO_FORMAT& format);

}  // namespace zerb::channels
