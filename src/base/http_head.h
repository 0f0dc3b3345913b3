// The start line and header fields of an HTTP/1 message, for all that speak HTTP over a socket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerb {

constexpr size_t kMaxHttpHead = 64 * 1024;

struct HttpField {
  std::string name;
  std::string value;
};

struct HttpHead {
  std::string startLine;
  int status = 0;  // of a response; 0 when the start line is anything else
  std::vector<HttpField> fields;

  // Names are compared without regard to case. The views point into this head.
  std::optional<std::string_view> field(std::string_view name) const;
  std::vector<std::string_view> allFields(std::string_view name) const;
  // Whether a comma-separated field holds the token, as in hasToken("Connection", "close").
  bool hasToken(std::string_view name, std::string_view token) const;
  // Empty when absent; a head whose length is malformed or contradictory does not parse.
  std::optional<uint64_t> contentLength() const;
};

struct HttpHeadResult {
  enum class State { Incomplete, Complete, Malformed };

  State state = State::Incomplete;
  HttpHead head;
  size_t length = 0;  // bytes taken, with the empty line; the body follows
};

// Parses the head at the start of what has been received so far. Lines may end in a bare line feed
// and may be folded. A head beyond kMaxHttpHead is malformed.
HttpHeadResult parseHttpHead(std::string_view received);

}  // namespace zerb
