// A small HTTP/1.1 client: one request and its reply, with cookies, redirects and authentication.
// It blocks, and waits for a reply for as long as it takes or until its stop signal is requested.
#pragma once

#include "broker/cookie_jar.h"
#include "broker/http_authenticator.h"
#include "broker/http_reply_reader.h"
#include "broker/url.h"

namespace zerb::broker {

enum class HttpMethod { Post, Get };

enum class HttpError {
  None,
  NoConnection,
  Untrusted,     // the user did not accept the server's certificate
  Transfer,      // the request could not be sent, or no sound reply came
  BadResponse,   // a status, a redirect or an authentication scheme that cannot be followed
  Unauthorized,  // credentials are wanted and there are none, or they were refused
};

struct HttpOptions {
  ConnectOptions connect = {};
  // Sends the body of a POST as one chunk for each `http_write`.
  bool chunked = false;
  // Asked once, when the server wants credentials.
  std::function<NtlmIdentity()> credentials = {};
};

class http_conn {
 public:
  // Connects with the first request. `cookies` must outlive it.
  http_conn(Url url, CookieJar& cookies, HttpOptions options = {});

  // Posts `data` and reads the head of the final reply.
  HttpError http_write(std::string_view data);
  // The same with either method, and whatever body was last written.
  HttpError http_request(HttpMethod method);
  // The whole body of that reply; nothing when it cannot be read.
  std::optional<std::string> http_read();

  // How the last attempt to connect went.
  const SslOutcome& connectOutcome() const { return connectOutcome_; }

 private:
  HttpError http_socket_open();
  bool http_socket_write(std::string_view bytes);
  HttpError http_send_request(const std::string& authorization = {});
  std::string extraFields(const std::string& authorization) const;
  HttpError http_parse_resp();
  void discardReply(const HttpHead& head);
  HttpError followRedirect(const HttpHead& head);
  HttpError authenticate(const HttpHead& head);

  Url url_;
  CookieJar& cookies_;
  HttpOptions options_;
  HttpMethod method_ = HttpMethod::Post;
  std::string body_;
  bool requestSent_ = false;
  std::unique_ptr<SslSocket> socket_;
  std::optional<HttpReplyReader> reader_;
  std::optional<HttpAuthenticator> authenticator_;
  SslOutcome connectOutcome_;
};

}  // namespace zerb::broker
