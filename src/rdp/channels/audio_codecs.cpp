#include "rdp/channels/audio_codecs.h"

#include <algorithm>
#include <array>

#include "base/log.h"

namespace zerb::channels {
namespace {

constexpr size_t kPredictorCount = 7;
constexpr size_t kAdpcmExtraSize = 4 + 4 * kPredictorCount;
constexpr size_t kBlockHeaderSize = 7;  // for each channel
constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int64_t kSmallestDelta = 16;
// Far beyond what any sound needs; only damaged data would let it grow without end.
constexpr int64_t kLargestDelta = 1 << 21;

struct Coefficients {
  int64_t newer = 0;
  int64_t older = 0;
};
using CoefficientTable = std::array<Coefficients, kPredictorCount>;

// The decoder of one channel.
struct Predictor {
  int16_t next(int nibble) {
    const int64_t predicted = (newer * weights.newer + older * weights.older) >> 8;
    const int error = nibble < 8 ? nibble : nibble - 16;
    older = newer;
    newer = int16_t(std::clamp<int64_t>(predicted + error * delta, INT16_MIN, INT16_MAX));
    delta = std::clamp((kAdaptation[nibble] * delta) >> 8, kSmallestDelta, kLargestDelta);
    return newer;
  }

  Coefficients weights;
  int64_t delta = 0;
  int16_t newer = 0;
  int16_t older = 0;
};

std::optional<CoefficientTable> readCoefficients(const AUDIO_FORMAT& format) {
  if (format.extra.size() != kAdpcmExtraSize) {
    logInfo("msadpcm_decoder:Error: cbSize = %zu, != 32", format.extra.size());
    return std::nullopt;
  }
  const size_t headerSize = kBlockHeaderSize * format.nChannels;
  if (!format.isMonoOrStereo() || format.wBitsPerSample != 4 || format.nBlockAlign < headerSize)
    return std::nullopt;

  ByteReader in(format.extra);
  const size_t samplesPerBlock = in.u16le();
  const size_t expected = (format.nBlockAlign - headerSize) * 2 / format.nChannels + 2;
  if (samplesPerBlock != expected) {
    logInfo("msadpcm_decoder:Error: SamplesPerBlock %zu != spb %zu", samplesPerBlock, expected);
    return std::nullopt;
  }
  in.skip(2);  // the number of pairs
  CoefficientTable table;
  for (Coefficients& pair : table) pair = {in.i16le(), in.i16le()};
  return table;
}

void decodeBlock(ByteReader in, const CoefficientTable& table, std::span<Predictor> channels,
                 ByteWriter& pcm) {
  for (Predictor& channel : channels)
    channel.weights = table[std::min<size_t>(in.u8(), kPredictorCount - 1)];
  for (Predictor& channel : channels) channel.delta = in.i16le();
  for (Predictor& channel : channels) channel.newer = in.i16le();
  for (Predictor& channel : channels) channel.older = in.i16le();

  for (const Predictor& channel : channels) pcm.i16le(channel.older);
  for (const Predictor& channel : channels) pcm.i16le(channel.newer);
  // In mono the first channel is also the last.
  for (const uint8_t nibbles : in.rest()) {
    pcm.i16le(channels.front().next(nibbles >> 4));
    pcm.i16le(channels.back().next(nibbles & 0x0F));
  }
}

}  // namespace

bool msadpcm_decoder(ByteSpan data, const AUDIO_FORMAT& format, ByteWriter& pcm) {
  const std::optional<CoefficientTable> table = readCoefficients(format);
  if (!table) return false;
  std::array<Predictor, 2> predictors;
  for (ByteReader in(data); in.remaining() >= format.nBlockAlign;) {
    decodeBlock(in.nested(format.nBlockAlign), *table,
                std::span(predictors).first(format.nChannels), pcm);
  }
  return true;
}

// Both laws hold a sign, three bits of exponent and four of mantissa, with some bits inverted.

int16_t expandALaw(uint8_t code) {
  const int bits = code ^ 0x55;
  const int exponent = bits >> 4 & 7;
  const int mantissa = (bits & 0x0F) << 4 | 0x08;
  const int magnitude = exponent == 0 ? mantissa : (mantissa | 0x100) << (exponent - 1);
  return int16_t(bits & 0x80 ? magnitude : -magnitude);
}

int16_t expandMuLaw(uint8_t code) {
  constexpr int kBias = 0x84;
  const int bits = code ^ 0xFF;
  const int magnitude = ((((bits & 0x0F) << 3) + kBias) << (bits >> 4 & 7)) - kBias;
  return int16_t(bits & 0x80 ? -magnitude : magnitude);
}

}  // namespace zerb::channels
