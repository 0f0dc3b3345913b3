#include "base/http_head.h"

#include <algorithm>

#include "base/text.h"

namespace zerb {
namespace {

int statusOf(std::string_view startLine) {
  const auto words = split(startLine, ' ');
  if (words.size() < 2 || !words[0].starts_with("HTTP/") || words[1].size() != 3) return 0;
  return parseNumber<uint16_t>(words[1]).value_or(0);
}

bool addLine(HttpHead& head, std::string_view line) {
  if (head.startLine.empty()) {
    head.startLine = line;
    head.status = statusOf(line);
    return true;
  }
  if (isAsciiSpace(line.front())) {
    if (head.fields.empty()) return false;
    head.fields.back().value.append(" ").append(trim(line));
    return true;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  head.fields.push_back(
      {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  return true;
}

bool hasSoundLength(const HttpHead& head) {
  const auto first = head.contentLength();
  return std::ranges::all_of(head.allFields("Content-Length"), [&](std::string_view value) {
    return first && parseNumber<uint64_t>(value) == first;
  });
}

}  // namespace

std::optional<std::string_view> HttpHead::field(std::string_view name) const {
  const auto values = allFields(name);
  if (values.empty()) return std::nullopt;
  return values.front();
}

std::vector<std::string_view> HttpHead::allFields(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const HttpField& field : fields)
    if (equalsIgnoreCase(field.name, name)) values.push_back(field.value);
  return values;
}

bool HttpHead::hasToken(std::string_view name, std::string_view token) const {
  for (std::string_view value : allFields(name))
    for (std::string_view item : split(value, ','))
      if (equalsIgnoreCase(trim(item), token)) return true;
  return false;
}

std::optional<uint64_t> HttpHead::contentLength() const {
  const auto value = field("Content-Length");
  return value ? parseNumber<uint64_t>(*value) : std::nullopt;
}

HttpHeadResult parseHttpHead(std::string_view received) {
  using State = HttpHeadResult::State;
  received = received.substr(0, kMaxHttpHead);
  HttpHead head;
  size_t start = 0;
  for (size_t end; (end = received.find('\n', start)) != std::string_view::npos;) {
    std::string_view line = received.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) {
      if (head.startLine.empty()) continue;  // left over from the message before
      if (!hasSoundLength(head)) return {State::Malformed};
      return {State::Complete, std::move(head), start};
    }
    if (!addLine(head, line)) return {State::Malformed};
  }
  return {received.size() == kMaxHttpHead ? State::Malformed : State::Incomplete};
}

}  // namespace zerb
