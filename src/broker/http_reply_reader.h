// Reads HTTP/1 replies from any source of bytes.
#pragma once

#include <functional>

#include "base/http_head.h"
#include "base/socket.h"
#include "broker/byte_queue.h"

namespace zerb::broker {

constexpr size_t kMaxHttpBody = 8 * 1024 * 1024;

class HttpReplyReader {
 public:
  // Waits for more bytes; Closed is the orderly end of the connection.
  using Source = std::function<IoResult(MutableByteSpan)>;

  explicit HttpReplyReader(Source source) : source_(std::move(source)) {}

  // Nothing when the head is malformed or cut short. What does not begin with a status line counts
  // as a reply of status 200 that is all body.
  std::optional<HttpHead> httpreadheader();

  // The whole body of that reply; nothing when it is malformed, cut short or beyond kMaxHttpBody.
  std::optional<std::string> readBody();

 private:
  enum class Framing { Length, Chunks, UntilClosed };

  bool receiveMore();
  std::optional<std::string_view> peekLine();
  std::string take(size_t count);
  void chooseFraming(const HttpHead& head);
  std::optional<std::string> readChunks();

  Source source_;
  ByteQueue received_;
  bool closed_ = false;
  Framing framing_ = Framing::Length;
  uint64_t bodyLength_ = 0;
  std::string firstBodyLine_;
};

}  // namespace zerb::broker
