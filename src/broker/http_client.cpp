#include "broker/http_client.h"

#include "base/log.h"
#include "base/text.h"

namespace zerb::broker {
namespace {

constexpr int kContinue = 100;
constexpr int kSeeOther = 303;
constexpr int kUnauthorized = 401;
constexpr int kMaxRepliesInARow = 12;

constexpr char kKeepAlive[] = "Keep-Alive: 300\r\nConnection: Keep-Alive\r\n";

bool isSuccess(int status) {
  return status >= 200 && status <= 206;
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == kSeeOther || status == 307;
}

bool isAbsolute(std::string_view location) {
  return startsWithIgnoreCase(location, "http://") || startsWithIgnoreCase(location, "https://");
}

}  // namespace

http_conn::http_conn(Url url, CookieJar& cookies, HttpOptions options)
    : url_(std::move(url)), cookies_(cookies), options_(std::move(options)) {}

HttpError http_conn::http_write(std::string_view data) {
  if (!options_.chunked) {
    body_ = data;
    return http_request(HttpMethod::Post);
  }
  if (!requestSent_) {
    if (const HttpError error = http_request(HttpMethod::Post); error != HttpError::None) {
      return error;
    }
  }
  const std::string chunk = stringPrintf("%zx\r\n", data.size()) + std::string(data) + "\r\n";
  return http_socket_write(chunk) ? HttpError::None : HttpError::Transfer;
}

HttpError http_conn::http_request(HttpMethod method) {
  if (reader_ && !reader_->readBody()) socket_.reset();
  method_ = method;
  HttpError error = http_send_request();
  if (error == HttpError::None) error = http_parse_resp();
  requestSent_ = error == HttpError::None;
  if (!requestSent_) socket_.reset();
  return error;
}

std::optional<std::string> http_conn::http_read() {
  return requestSent_ ? reader_->readBody() : std::nullopt;
}

HttpError http_conn::http_socket_open() {
  SslConnection connection = connectTo(url_, options_.connect);
  connectOutcome_ = connection.outcome;
  if (!connection.socket) {
    const bool untrusted = connection.outcome.error == SslError::Untrusted;
    return untrusted ? HttpError::Untrusted : HttpError::NoConnection;
  }
  socket_ = std::move(connection.socket);
  reader_.emplace([this](MutableByteSpan into) {
    return socket_ ? socket_->SSL_RECV(into, Deadline::never()) : IoResult{IoStatus::Failed};
  });
  return HttpError::None;
}

bool http_conn::http_socket_write(std::string_view bytes) {
  return socket_ && socket_->SSL_SEND(asBytes(bytes), Deadline::never()) == IoStatus::Ok;
}

std::string http_conn::extraFields(const std::string& authorization) const {
  const bool posting = method_ == HttpMethod::Post;
  const std::string length = "Content-Length: " + std::to_string(body_.size()) + "\r\n";
  if (!authorization.empty()) {
    return "Authorization: " + authorization + "\r\n" + kKeepAlive + (posting ? length : "");
  }
  std::string fields;
  if (posting && options_.chunked) {
    fields = std::string("Transfer-Encoding: chunked\r\n") + kKeepAlive;
  } else if (posting) {
    fields = length + kKeepAlive + "Content-Type: application/x-www-form-urlencoded\r\n";
  }
  const std::string cookie = cookies_.get_cookie(url_);
  return cookie.empty() ? fields : fields + "Cookie: " + cookie + "\r\n";
}

HttpError http_conn::http_send_request(const std::string& authorization) {
  if (!socket_) {
    if (const HttpError error = http_socket_open(); error != HttpError::None) return error;
  }
  const bool posting = method_ == HttpMethod::Post;
  std::string request = stringPrintf(
      "%s %s HTTP/1.1\r\nHost: %s\r\nUser-Agent: PLMX/1.0\r\nOSVersion: 1.0\r\n%sAccept: "
      "*/*\r\n\r\n",
      posting ? "POST" : "GET", url_.path.c_str(), url_.host.c_str(),
      extraFields(authorization).c_str());
  if (posting) request += body_;
  return http_socket_write(request) ? HttpError::None : HttpError::Transfer;
}

HttpError http_conn::http_parse_resp() {
  for (int replies = 0; replies < kMaxRepliesInARow; ++replies) {
    const std::optional<HttpHead> head = reader_->httpreadheader();
    if (!head) return HttpError::Transfer;
    for (const std::string_view field : head->allFields("Set-Cookie")) {
      cookies_.update_cookie(url_, field);
    }
    if (isSuccess(head->status)) return HttpError::None;
    if (head->status == kContinue) continue;
    if (head->status != kUnauthorized && !isRedirect(head->status)) {
      logInfo("HTTP Bad Response! HTTP CODE %d", head->status);
      break;
    }
    const HttpError error = isRedirect(head->status) ? followRedirect(*head) : authenticate(*head);
    if (error != HttpError::None) return error;
  }
  return HttpError::BadResponse;
}

// Leaves the connection ready for the next request, or closed.
void http_conn::discardReply(const HttpHead& head) {
  if (head.hasToken("Connection", "close") || !reader_->readBody()) socket_.reset();
}

HttpError http_conn::followRedirect(const HttpHead& head) {
  const std::string_view location = head.field("Location").value_or(url_.path);
  if (isAbsolute(location)) {
    const std::optional<Url> target = url_parse(location);
    // The body holds a password and the cookie a session: neither may leave TLS.
    if (!target || (url_.tls && !target->tls)) return HttpError::BadResponse;
    url_ = *target;
    socket_.reset();
  } else {
    if (location.empty() || !isSafeInHead(location)) return HttpError::BadResponse;
    url_.path = std::string(location);
    discardReply(head);
  }
  if (head.status == kSeeOther) method_ = HttpMethod::Get;
  return http_send_request();
}

HttpError http_conn::authenticate(const HttpHead& head) {
  if (!options_.credentials) return HttpError::Unauthorized;
  if (!authenticator_) authenticator_.emplace(options_.credentials());
  if (authenticator_->hasFinished()) return HttpError::Unauthorized;
  const std::optional<std::string> authorization = authenticator_->httpauth(head);
  if (!authorization) return HttpError::BadResponse;
  discardReply(head);
  return http_send_request(*authorization);
}

}  // namespace zerb::broker
