#include "broker/http_reply_reader.h"

#include "base/text.h"
#include "broker/http_chunk.h"

namespace zerb::broker {
namespace {

constexpr size_t kReadSize = 4096;
constexpr int kStatusOk = 200;
constexpr int kStatusNoContent = 204;

// Besides "HTTP/1.1 200", old servers say "HTTP 200" or "HTTP200ALIASES".
std::optional<int> statusOf(std::string_view line) {
  if (startsWithIgnoreCase(line, "HTTP200ALIASES")) return kStatusOk;
  line = trim(line);
  const size_t blank = line.find(' ');
  const bool named = line.starts_with("HTTP/") || line.starts_with("HTTP ");
  if (!named || blank == line.npos) return std::nullopt;
  return parseNumber<int>(trim(line.substr(blank)).substr(0, 3));
}

}  // namespace

bool HttpReplyReader::receiveMore() {
  const IoResult result = source_(received_.reserve(kReadSize));
  received_.commit(result.count);
  closed_ = result.status == IoStatus::Closed;
  return result.status == IoStatus::Ok;
}

std::optional<std::string_view> HttpReplyReader::peekLine() {
  size_t end = 0;
  while ((end = received_.text().find("\r\n")) == std::string_view::npos) {
    if (received_.size() > kMaxHttpHead || !receiveMore()) return std::nullopt;
  }
  return received_.text().substr(0, end);
}

std::string HttpReplyReader::take(size_t count) {
  std::string text(received_.text().substr(0, count));
  received_.drop(text.size());
  return text;
}

std::optional<HttpHead> HttpReplyReader::httpreadheader() {
  const std::optional<std::string_view> line = peekLine();
  if (received_.empty()) return std::nullopt;
  const std::optional<int> status = statusOf(line.value_or(received_.text()));
  if (!status) {
    framing_ = Framing::UntilClosed;
    firstBodyLine_ = take(line ? line->size() : received_.size()) + '\n';
    take(2);
    return HttpHead{.status = kStatusOk};
  }

  HttpHeadResult parsed;
  while ((parsed = parseHttpHead(received_.text())).state == HttpHeadResult::State::Incomplete) {
    if (!receiveMore()) return std::nullopt;
  }
  if (parsed.state == HttpHeadResult::State::Malformed) return std::nullopt;
  received_.drop(parsed.length);
  parsed.head.status = *status;
  chooseFraming(parsed.head);
  return std::move(parsed.head);
}

void HttpReplyReader::chooseFraming(const HttpHead& head) {
  const bool hasBody = head.status >= kStatusOk && head.status != kStatusNoContent;
  framing_ = Framing::Length;
  bodyLength_ = hasBody ? head.contentLength().value_or(0) : 0;
  if (!hasBody) return;
  if (head.hasToken("Transfer-Encoding", "chunked")) {
    framing_ = Framing::Chunks;
  } else if (!head.contentLength() && head.hasToken("Connection", "close")) {
    framing_ = Framing::UntilClosed;
  }
}

std::optional<std::string> HttpReplyReader::readBody() {
  const Framing framing = std::exchange(framing_, Framing::Length);
  const uint64_t length = std::exchange(bodyLength_, 0);
  if (framing == Framing::Chunks) return readChunks();
  if (framing == Framing::UntilClosed) {
    while (received_.size() <= kMaxHttpBody && receiveMore()) {
    }
    if (!closed_) return std::nullopt;
    return std::exchange(firstBodyLine_, {}) + take(received_.size());
  }
  if (length > kMaxHttpBody) return std::nullopt;
  while (received_.size() < length) {
    if (!receiveMore()) return std::nullopt;
  }
  return take(length);
}

std::optional<std::string> HttpReplyReader::readChunks() {
  std::string body;
  for (bool last = false; !last;) {
    const HttpChunk chunk = parseHttpChunk(received_.bytes(), kMaxHttpBody - body.size());
    if (chunk.state == HttpChunk::State::Malformed) return std::nullopt;
    if (chunk.state == HttpChunk::State::Incomplete) {
      if (!receiveMore()) return std::nullopt;
      continue;
    }
    body += asText(chunk.data);
    received_.drop(chunk.length);
    last = chunk.data.empty();
  }
  // The trailers and the empty line must go too, or they would be read as the next reply.
  while (const std::optional<std::string_view> trailer = peekLine()) {
    received_.drop(trailer->size() + 2);
    if (trailer->empty()) break;
  }
  return body;
}

}  // namespace zerb::broker
