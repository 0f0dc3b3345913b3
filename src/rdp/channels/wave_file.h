// Reads the RIFF/WAVE files in which some servers wrap their blocks of sound.
#pragma once

#include <optional>

#include "rdp/channels/audio_format.h"

namespace zerb::channels {

struct WaveFile {
  AUDIO_FORMAT format;
  // Cut to what is there.
  ByteSpan data;
};

bool isRiff(ByteSpan bytes);

// Reads one file of PCM or ADPCM and leaves `in` behind its data. When it cannot, the error log
// says why.
std::optional<WaveFile> parse_wave_buffer(ByteReader& in);

}  // namespace zerb::channels
