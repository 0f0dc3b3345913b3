#include "p2p/base/http_common.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/log.h"
#include "base/text.h"
#include "p2p/base/url.h"

namespace zerb::p2p {
namespace {

constexpr std::string_view kHttpVersions[] = {"1.0", "1.1", "Unknown"};
constexpr std::string_view kHttpVerbs[] = {"GET", "POST", "PUT", "DELETE", "CONNECT", "HEAD"};
// clang-format off
constexpr std::string_view kHttpHeaders[] = {
    "Age", "Cache-Control", "Connection", "Content-Disposition", "Content-Length", "Content-Range",
    "Content-Type", "Cookie", "Date", "ETag", "Expires", "Host", "If-Modified-Since",
    "If-None-Match", "Keep-Alive", "Last-Modified", "Location", "Proxy-Authenticate",
    "Proxy-Authorization", "Proxy-Connection", "Range", "Set-Cookie", "TE", "Trailers",
    "Transfer-Encoding", "Upgrade", "User-Agent", "WWW-Authenticate"};
// clang-format on

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Zone {
  std::string_view name;
  int hoursAheadOfUtc;
};
constexpr Zone kZones[] = {
    {"UT", 0},   {"GMT", 0},  {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7},
    {"MDT", -6}, {"PST", -8}, {"PDT", -7}, {"A", -1},   {"B", -2},   {"C", -3},   {"D", -4},
    {"E", -5},   {"F", -6},   {"G", -7},   {"H", -8},   {"I", -9},   {"K", -10},  {"L", -11},
    {"M", -12},  {"N", 1},    {"O", 2},    {"P", 3},    {"Q", 4},    {"R", 5},    {"S", 6},
    {"T", 7},    {"U", 8},    {"V", 9},    {"W", 10},   {"X", 11},   {"Y", 12}};

template <typename Enum>
std::optional<Enum> find_string(std::string_view text, std::span<const std::string_view> table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (equalsIgnoreCase(text, table[i])) return static_cast<Enum>(i);
  return std::nullopt;
}

template <typename T>
bool isOneOf(T value, std::initializer_list<T> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::optional<int> secondsAheadOfUtc(std::string_view zone) {
  if (zone.starts_with('+') || zone.starts_with('-')) {
    const auto digits = parseNumber<uint16_t>(zone.substr(1));
    if (!digits || zone.size() != 5) return std::nullopt;
    const int seconds = (*digits / 100 * 60 + *digits % 100) * 60;
    return zone.starts_with('+') ? seconds : -seconds;
  }
  for (const Zone& known : kZones)
    if (equalsIgnoreCase(zone, known.name)) return known.hoursAheadOfUtc * 3600;
  return std::nullopt;
}

// Takes the next word off the front of `line`.
std::string_view takeWord(std::string_view& line) {
  line = trim(line);
  const std::string_view word = line.substr(0, line.find_first_of(" \t"));
  line.remove_prefix(word.size());
  return word;
}

std::optional<HttpVersion> parseVersion(std::string_view word) {
  if (word == "HTTP/1.0") return HttpVersion::V1_0;
  if (word == "HTTP/1.1") return HttpVersion::V1_1;
  return std::nullopt;
}

}  // namespace

std::string_view ToString(HttpVersion version) {
  return kHttpVersions[static_cast<size_t>(version)];
}

std::string_view ToString(HttpVerb verb) {
  return kHttpVerbs[static_cast<size_t>(verb)];
}

std::string_view ToString(HttpHeader header) {
  return kHttpHeaders[static_cast<size_t>(header)];
}

std::optional<HttpVerb> verbFromString(std::string_view text) {
  return find_string<HttpVerb>(text, kHttpVerbs);
}

std::optional<HttpHeader> headerFromString(std::string_view text) {
  return find_string<HttpHeader>(text, kHttpHeaders);
}

bool HttpCodeHasBody(uint32_t code) {
  return code / 100 != 1 && code != 204 && code != 304;
}

bool HttpCodeIsCacheable(uint32_t code) {
  return isOneOf<uint32_t>(code, {200, 203, 206, 300, 301, 410});
}

bool HttpHeaderIsEndToEnd(HttpHeader header) {
  using enum HttpHeader;
  return !isOneOf(header, {Connection, KeepAlive, ProxyAuthenticate, ProxyAuthorization,
                           ProxyConnection, Te, Trailers, TransferEncoding, Upgrade});
}

bool HttpHeaderIsCollapsible(HttpHeader header) {
  using enum HttpHeader;
  return !isOneOf(header, {ProxyAuthenticate, SetCookie, WwwAuthenticate});
}

std::optional<int64_t> HttpDateToSeconds(const std::string& date) {
  std::tm fields{};
  char month[4] = "";
  char zone[6] = "";
  if (std::sscanf(date.c_str(), "%*3s, %2d %3s %4d %2d:%2d:%2d %5s", &fields.tm_mday, month,
                  &fields.tm_year, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, zone) != 7)
    return std::nullopt;
  const std::optional<int> ahead = secondsAheadOfUtc(zone);
  if (!ahead) return std::nullopt;
  fields.tm_mon = find_string<int>(month, kMonths).value_or(0);
  fields.tm_year -= 1900;
  return timegm(&fields) - *ahead;
}

void HttpData::clear(bool releaseDocument) {
  headers.clear();
  if (releaseDocument) document.clear();
}

std::optional<std::string> HttpData::hasHeader(std::string_view name) const {
  for (const HttpField& header : headers)
    if (equalsIgnoreCase(header.name, name)) return header.value;
  return std::nullopt;
}

void HttpData::clearHeader(std::string_view name) {
  std::erase_if(headers,
                [&](const HttpField& header) { return equalsIgnoreCase(header.name, name); });
}

void HttpData::changeHeader(std::string_view name, std::string_view value, HeaderCombine combine) {
  using enum HeaderCombine;
  if (combine == Automatic) {
    const std::optional<HttpHeader> known = headerFromString(name);
    combine = !known || HttpHeaderIsCollapsible(*known) ? Combine : DoNotCombine;
  }
  if (combine == Replace) clearHeader(name);
  for (HttpField& header : headers) {
    if (combine == DoNotCombine || !equalsIgnoreCase(header.name, name)) continue;
    if (combine == Combine) header.value.append(",").append(value);
    return;
  }
  headers.push_back({std::string(name), std::string(value)});
}

std::string HttpData::formatHead() const {
  std::string head = formatLeader() + "\r\n";
  for (const HttpField& header : headers) head += header.name + ": " + header.value + "\r\n";
  return head + "\r\n";
}

bool HttpData::assignHead(const HttpHead& head) {
  clear(true);
  for (const HttpField& field : head.fields)
    changeHeader(field.name, field.value, HeaderCombine::Automatic);
  return parseLeader(head.startLine);
}

std::string HttpRequestData::formatLeader() const {
  return std::string(ToString(verb)) + " " + path + " HTTP/" + std::string(ToString(version));
}

bool HttpRequestData::parseLeader(const std::string& line) {
  std::string_view rest = line;
  const std::optional<HttpVerb> parsedVerb = verbFromString(takeWord(rest));
  const std::string_view target = takeWord(rest);
  const std::optional<HttpVersion> parsedVersion = parseVersion(takeWord(rest));
  if (!parsedVerb || !parsedVersion) return false;
  verb = *parsedVerb;
  path = target;
  version = *parsedVersion;
  return true;
}

void HttpRequestData::clear(bool releaseDocument) {
  verb = HttpVerb::Get;
  path.clear();
  HttpData::clear(releaseDocument);
}

std::optional<HttpRequestData::RelativeUri> HttpRequestData::getRelativeUri() const {
  if (verb == HttpVerb::Connect) return std::nullopt;
  if (const Url url = Url::parse(path); url.valid())
    return RelativeUri{url.address(), url.full_path()};
  if (const auto host = hasHeader(ToString(HttpHeader::Host))) return RelativeUri{*host, path};
  return std::nullopt;
}

std::optional<std::string> HttpRequestData::getAbsoluteUri() const {
  if (verb == HttpVerb::Connect) return std::nullopt;
  if (Url::parse(path).valid()) return path;
  Url url;
  url.set_address(hasHeader(ToString(HttpHeader::Host)).value_or(""));
  url.set_full_path(path);
  if (!url.valid()) return std::nullopt;
  return url.url();
}

std::string HttpResponseData::formatLeader() const {
  const std::string leader =
      "HTTP/" + std::string(ToString(version)) + " " + std::to_string(statusCode);
  return message.empty() ? leader : leader + " " + message;
}

bool HttpResponseData::parseLeader(const std::string& line) {
  std::string_view rest = line;
  const std::string_view protocol = takeWord(rest);
  const bool versionMissing = protocol == "HTTP";
  if (versionMissing) logDebug("HTTP version missing from response");
  const auto parsedVersion = versionMissing ? HttpVersion::Unknown : parseVersion(protocol);
  const auto code = parseNumber<uint32_t>(takeWord(rest));
  if (!parsedVersion || !code) return false;
  version = *parsedVersion;
  statusCode = *code;
  message = trim(rest);
  return true;
}

void HttpResponseData::clear(bool releaseDocument) {
  statusCode = kNoStatus;
  message.clear();
  HttpData::clear(releaseDocument);
}

bool HttpShouldKeepAlive(const HttpData& data) {
  for (HttpHeader header : {HttpHeader::ProxyConnection, HttpHeader::Connection})
    if (const auto value = data.hasHeader(ToString(header)))
      return equalsIgnoreCase(*value, "Keep-Alive");
  return data.version != HttpVersion::V1_0;
}

}  // namespace zerb::p2p
