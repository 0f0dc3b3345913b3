#include "broker/http_chunk.h"

#include "base/text.h"

namespace zerb::broker {
namespace {

constexpr size_t kMaxSizeLine = 128;
constexpr std::string_view kLineEnd = "\r\n";

// Extensions may follow the digits.
std::optional<size_t> chunkSize(std::string_view line) {
  line = trim(line);
  return parseNumber<size_t>(line.substr(0, line.find_first_not_of("0123456789ABCDEFabcdef")), 16);
}

}  // namespace

HttpChunk parseHttpChunk(ByteSpan received, size_t maxSize) {
  using State = HttpChunk::State;
  const size_t lineLength = asText(received).substr(0, kMaxSizeLine).find(kLineEnd);
  if (lineLength == std::string_view::npos) {
    return {received.size() < kMaxSizeLine ? State::Incomplete : State::Malformed};
  }
  ByteReader in(received);
  const std::optional<size_t> size = chunkSize(in.text(lineLength));
  in.skip(kLineEnd.size());
  if (!size || *size > maxSize) return {State::Malformed};
  if (*size == 0) return {State::Complete, {}, in.position()};

  const ByteSpan data = in.bytes(*size);
  const bool closed = in.text(kLineEnd.size()) == kLineEnd;
  if (!in.ok()) return {State::Incomplete};
  return closed ? HttpChunk{State::Complete, data, in.position()} : HttpChunk{State::Malformed};
}

}  // namespace zerb::broker
