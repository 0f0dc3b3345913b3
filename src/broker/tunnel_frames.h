// What travels through the tunnel: frames, one to an HTTP chunk, and the property lists of
// messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "broker/byte_queue.h"

namespace zerb::broker {

// Pairs of the form "name=T:value|", where T is the type: S and E text in Base64, I and L decimal,
// B boolean. Names are given here with their type, as in "chanID=I".
class PropertyList {
 public:
  PropertyList() = default;
  explicit PropertyList(std::string_view encoded) : encoded_(encoded) {}

  const std::string& encoded() const { return encoded_; }

  PropertyList& addText(std::string_view name, std::string_view value);
  PropertyList& addNumber(std::string_view name, int64_t value);

  bool has(std::string_view name) const { return find(name).has_value(); }
  // Nothing when the property is absent or cannot be decoded.
  std::optional<std::string> text(std::string_view name) const;
  std::optional<int64_t> number(std::string_view name) const;
  std::optional<bool> flag(std::string_view name) const;

 private:
  PropertyList& add(std::string_view name, const std::string& value);
  std::optional<std::string_view> find(std::string_view name) const;

  std::string encoded_;
};

struct tunnel_frame {
  enum class Kind : char { Message = 'M', Data = 'D', Acknowledgement = 'A' };

  Kind kind = Kind::Acknowledgement;
  uint32_t sequence = 0;
  uint32_t ack = 0;
  uint32_t channel = 0;     // of data
  std::string messageName;  // empty when a message does not name its type
  ByteSpan payload;         // not owned: the data, or a message's property list
};

// Parses the contents of one chunk; nothing when they are malformed.
std::optional<tunnel_frame> tunnel_parse(ByteSpan chunk);

// Adds the frame to `out` as one chunk.
void tunnel_send_http(const tunnel_frame& frame, ByteQueue& out);

}  // namespace zerb::broker
