// The compressed sound formats: 4-bit ADPCM, and the A-law and mu-law of G.711.
#pragma once

#include "rdp/channels/audio_format.h"

namespace zerb::channels {

// Appends the whole blocks in `data` to `pcm` as interleaved 16-bit samples. False, with nothing
// appended, when the format contradicts itself or lacks its seven pairs of coefficients.
bool msadpcm_decoder(ByteSpan data, const AUDIO_FORMAT& format, ByteWriter& pcm);

int16_t expandALaw(uint8_t code);
int16_t expandMuLaw(uint8_t code);

}  // namespace zerb::channels
