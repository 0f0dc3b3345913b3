// The vocabulary of HTTP/1 and the header blocks of its requests and responses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/http_head.h"

namespace zerb::p2p {

enum class HttpVersion { V1_0, V1_1, Unknown };
enum class HttpVerb { Get, Post, Put, Delete, Connect, Head };
enum class HttpHeader {
  Age,
  CacheControl,
  Connection,
  ContentDisposition,
  ContentLength,
  ContentRange,
  ContentType,
  Cookie,
  Date,
  ETag,
  Expires,
  Host,
  IfModifiedSince,
  IfNoneMatch,
  KeepAlive,
  LastModified,
  Location,
  ProxyAuthenticate,
  ProxyAuthorization,
  ProxyConnection,
  Range,
  SetCookie,
  Te,
  Trailers,
  TransferEncoding,
  Upgrade,
  UserAgent,
  WwwAuthenticate,
};

std::string_view ToString(HttpVersion version);
std::string_view ToString(HttpVerb verb);
std::string_view ToString(HttpHeader header);
// Both ignore case.
std::optional<HttpVerb> verbFromString(std::string_view text);
std::optional<HttpHeader> headerFromString(std::string_view text);

bool HttpCodeHasBody(uint32_t code);
bool HttpCodeIsCacheable(uint32_t code);
// False for a header that concerns one hop only.
bool HttpHeaderIsEndToEnd(HttpHeader header);
// False for a header whose repeated values must stay on separate lines.
bool HttpHeaderIsCollapsible(HttpHeader header);

// Seconds since 1970 for a date such as "Sun, 06 Nov 1994 08:49:37 GMT".
std::optional<int64_t> HttpDateToSeconds(const std::string& date);

// Header names are compared without regard to case.
class HttpData {
 public:
  // What changeHeader does when a header of that name exists.
  enum class HeaderCombine { Combine, DoNotCombine, Automatic, Replace, OnlyWhenAbsent };

  virtual ~HttpData() = default;

  // The first line, without its line end.
  virtual std::string formatLeader() const = 0;
  // False on a protocol error.
  virtual bool parseLeader(const std::string& line) = 0;
  // Removes the headers and resets the first line; the document goes only when asked.
  virtual void clear(bool releaseDocument);

  // The first value of that name.
  std::optional<std::string> hasHeader(std::string_view name) const;
  void clearHeader(std::string_view name);
  void changeHeader(std::string_view name, std::string_view value, HeaderCombine combine);

  // The first line and the headers, up to and including the empty line.
  std::string formatHead() const;
  bool assignHead(const HttpHead& head);

  HttpVersion version = HttpVersion::V1_1;
  std::vector<HttpField> headers;
  std::string document;
};

class HttpRequestData : public HttpData {
 public:
  struct RelativeUri {
    std::string host;
    std::string path;
  };

  std::string formatLeader() const override;
  bool parseLeader(const std::string& line) override;
  void clear(bool releaseDocument) override;

  // Nothing for CONNECT, and for a bare path without a Host header.
  std::optional<RelativeUri> getRelativeUri() const;
  std::optional<std::string> getAbsoluteUri() const;

  HttpVerb verb = HttpVerb::Get;
  std::string path;  // or a whole URL
};

class HttpResponseData : public HttpData {
 public:
  static constexpr uint32_t kNoStatus = 500;

  std::string formatLeader() const override;
  bool parseLeader(const std::string& line) override;
  void clear(bool releaseDocument) override;

  uint32_t statusCode = kNoStatus;
  std::string message;
};

// Whether the connection stays open after this message.
bool HttpShouldKeepAlive(const HttpData& data);

}  // namespace zerb::p2p
