#include "broker/tunnel_frames.h"

#include <cstdio>

#include "base/base64.h"
#include "base/text.h"

namespace zerb::broker {
namespace {

using Kind = tunnel_frame::Kind;

constexpr char kMessageType[] = "messageType=S";
constexpr std::string_view kBase64Text =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/ \t\r\n";

void expectSemicolon(ByteReader& in) {
  if (in.text(1) != ";") in.fail();
}

uint32_t readHexField(ByteReader& in) {
  const auto value = parseNumber<uint32_t>(in.text(asText(in.peek()).find(';')), 16);
  if (!value) in.fail();
  expectSemicolon(in);
  return value.value_or(0);
}

ByteSpan readCountedField(ByteReader& in) {
  const ByteSpan bytes = in.bytes(readHexField(in));
  expectSemicolon(in);
  return bytes;
}

void addChunk(ByteQueue& out, std::string_view start, ByteSpan payload) {
  char sizeLine[20];
  std::snprintf(sizeLine, sizeof sizeLine, "%zX\r\n", start.size() + payload.size() + 1);
  out.add(sizeLine);
  out.add(start);
  out.add(payload);
  out.add(";\r\n");
}

}  // namespace

PropertyList& PropertyList::add(std::string_view name, const std::string& value) {
  encoded_.append(name).append(":").append(value).append("|");
  return *this;
}

PropertyList& PropertyList::addText(std::string_view name, std::string_view value) {
  return add(name, base64Encode(asBytes(value)));
}

PropertyList& PropertyList::addNumber(std::string_view name, int64_t value) {
  return add(name, std::to_string(value));
}

std::optional<std::string_view> PropertyList::find(std::string_view name) const {
  std::vector<std::string_view> pairs = split(encoded_, '|');
  pairs.pop_back();  // What follows the last bar is no whole pair.
  for (const std::string_view pair : pairs) {
    if (pair.starts_with(name) && pair.substr(name.size()).starts_with(':')) {
      return pair.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

std::optional<std::string> PropertyList::text(std::string_view name) const {
  const std::optional<std::string_view> value = find(name);
  if (!value) return std::nullopt;
  const std::string_view digits = value->substr(0, value->find('='));
  if (digits.find_first_not_of(kBase64Text) != digits.npos) return std::nullopt;
  return std::string(asText(base64DecodeLenient(digits)));
}

std::optional<int64_t> PropertyList::number(std::string_view name) const {
  std::string_view value = find(name).value_or("");
  if (value.starts_with('+')) value.remove_prefix(1);
  return parseNumber<int64_t>(value);
}

std::optional<bool> PropertyList::flag(std::string_view name) const {
  const std::optional<std::string_view> value = find(name);
  if (!value) return std::nullopt;
  return value == "1" || equalsIgnoreCase(*value, "yes") || equalsIgnoreCase(*value, "true");
}

std::optional<tunnel_frame> tunnel_parse(ByteSpan chunk) {
  ByteReader in(chunk);
  tunnel_frame frame{.kind = static_cast<Kind>(in.u8())};
  expectSemicolon(in);
  if (frame.kind != Kind::Acknowledgement) frame.sequence = readHexField(in);
  frame.ack = readHexField(in);
  if (frame.kind == Kind::Data) {
    frame.channel = readHexField(in);
    frame.payload = readCountedField(in);
  } else if (frame.kind == Kind::Message) {
    frame.messageName = PropertyList(asText(readCountedField(in))).text(kMessageType).value_or("");
    frame.payload = readCountedField(in);
  } else if (frame.kind != Kind::Acknowledgement) {
    in.fail();
  }
  if (!in.ok()) return std::nullopt;
  return frame;
}

void tunnel_send_http(const tunnel_frame& frame, ByteQueue& out) {
  if (frame.kind == Kind::Data) {
    char start[48];  // No allocation on the busy path.
    std::snprintf(start, sizeof start, "D;%X;%X;%X;%zX;", frame.sequence, frame.ack, frame.channel,
                  frame.payload.size());
    addChunk(out, start, frame.payload);
  } else if (frame.kind == Kind::Message) {
    const std::string header = PropertyList().addText(kMessageType, frame.messageName).encoded();
    addChunk(out,
             stringPrintf("M;%X;%X;%zX;%s;%zX;", frame.sequence, frame.ack, header.size(),
                          header.c_str(), frame.payload.size()),
             frame.payload);
  } else {
    addChunk(out, stringPrintf("A;%X", frame.ack), {});
  }
}

}  // namespace zerb::broker
