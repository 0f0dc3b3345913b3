#include "rdp/channels/wave_file.h"

#include <algorithm>

#include "desktop/error_log.h"

namespace zerb::channels {
namespace {

constexpr size_t kIdSize = 4;

std::nullopt_t refuse(const char* reason) {
  client_err_printf("Error: %s.\n", reason);
  return std::nullopt;
}

std::optional<AUDIO_FORMAT> readFormatChunk(ByteReader chunk) {
  AUDIO_FORMAT format = readAudioFormatFields(chunk);
  if (!chunk.ok()) return refuse("Illegal header");
  if (format.wFormatTag == kFormatAdpcm) {
    format.extra = toBytes(chunk.bytes(chunk.u16le()));
  } else if (format.wFormatTag != kFormatPcm) {
    client_err_printf("Error: Unsupported audio format(0x%x).\n", format.wFormatTag);
    return std::nullopt;
  }
  return format;
}

}  // namespace

bool isRiff(ByteSpan bytes) {
  return asText(bytes).starts_with("RIFF");
}

std::optional<WaveFile> parse_wave_buffer(ByteReader& in) {
  if (!isRiff(in.bytes(kIdSize))) return refuse("Not RIFF file");
  in.skip(4);  // the file's size
  if (in.text(kIdSize) != "WAVE") return refuse("Not WAVE file");

  std::optional<AUDIO_FORMAT> format;
  while (true) {
    const std::string_view id = in.text(kIdSize);
    const size_t size = in.u32le();
    if (!in.ok()) return refuse("data chunk not found");
    if (id == "data") {
      if (!format) return refuse("Illegal header");
      return WaveFile{std::move(*format), in.bytes(std::min(size, in.remaining()))};
    }
    const ByteReader chunk = in.nested(size);
    if (id != "fmt ") continue;
    format = readFormatChunk(chunk);
    if (!format) return std::nullopt;
  }
}

}  // namespace zerb::channels
