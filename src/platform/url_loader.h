// Loads http and https URLs without blocking. Redirects are followed, but never from https to
// http or to another scheme; no cookie or cache is kept. A certificate that cannot be verified is
// put to the user (crypto/trust.h). Main thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

namespace zerb::platform {

struct UrlRequest {
  QUrl url;
  QByteArray method = "GET";
  QByteArray body = {};
  QByteArray contentType = {};
  std::chrono::milliseconds timeout = std::chrono::seconds(60);  // For the whole exchange.
  qint64 maxSize = 8 * 1024 * 1024;                              // Of the answer's body.
};

enum class UrlError {
  None,  // The server answered, whatever its status.
  BadUrl,
  HostNotFound,
  CannotConnect,
  Certificate,
  BadServerResponse,
  TimedOut,
  TooLarge
};

struct UrlResponse {
  UrlError error = UrlError::None;
  QString errorText = {};  // For the user.
  int status = 0;
  QUrl url = {};  // After redirects.
  QByteArray contentType = {};
  QByteArray body = {};

  bool succeeded() const { return error == UrlError::None && status >= 200 && status < 300; }
};

// One load at a time. Destroying the loader cancels it.
class UrlLoader {
 public:
  using Completion = std::function<void(const UrlResponse&)>;

  UrlLoader();
  ~UrlLoader();

  // Cancels a running load and starts this one. `completion` runs once, from the event loop, and
  // may destroy the loader or start another load.
  void load(const UrlRequest& request, Completion completion);

  // The completion of a cancelled load never runs.
  void cancel();
  bool isLoading() const;

 private:
  class Load;
  std::unique_ptr<Load> load_;
};

// Whether it is an http or https address with a host. Any thread may ask.
bool isWebUrl(const QUrl& url);

// A POST of an already encoded form.
UrlRequest formRequest(const QUrl& url, const QByteArray& encodedForm);

// Sends a request whose answer nobody needs.
void sendAndForget(const UrlRequest& request);

}  // namespace zerb::platform
