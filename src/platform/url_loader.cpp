#include "platform/url_loader.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include "crypto/trust.h"
#include "platform/main_thread.h"
#include "platform/strings.h"
#include "platform/timer.h"

namespace zerb::platform {
namespace {

constexpr int kMaxRedirects = 10;
constexpr int kHttpsPort = 443;

UrlError classify(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::NoError: return UrlError::None;
    case QNetworkReply::HostNotFoundError: return UrlError::HostNotFound;
    case QNetworkReply::SslHandshakeFailedError: return UrlError::Certificate;
    case QNetworkReply::TimeoutError: return UrlError::TimedOut;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure: return UrlError::BadServerResponse;
    default:
      // The codes from ContentAccessDenied on stand for HTTP statuses.
      return error < QNetworkReply::ContentAccessDenied ? UrlError::CannotConnect : UrlError::None;
  }
}

QString describe(UrlError error) {
  switch (error) {
    case UrlError::None: return {};
    case UrlError::BadUrl: return localized("URL_ERROR_BAD_URL");
    case UrlError::HostNotFound: return localized("URL_ERROR_HOST_NOT_FOUND");
    case UrlError::CannotConnect: return localized("URL_ERROR_CANNOT_CONNECT");
    case UrlError::Certificate: return localized("URL_ERROR_CERTIFICATE");
    case UrlError::BadServerResponse: return localized("URL_ERROR_BAD_RESPONSE");
    case UrlError::TimedOut: return localized("URL_ERROR_TIMED_OUT");
    case UrlError::TooLarge: return localized("URL_ERROR_TOO_LARGE");
  }
  return {};
}

QNetworkRequest toNetworkRequest(const UrlRequest& request) {
  QNetworkRequest result(request.url);
  result.setMaximumRedirectsAllowed(kMaxRedirects);
  result.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  result.setHeader(QNetworkRequest::UserAgentHeader, "Tessaravund");
  if (!request.contentType.isEmpty()) {
    result.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
  }
  return result;
}

struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

class UrlLoader::Load : public QObject {
 public:
  Load(UrlRequest request, Completion completion)
      : request_(std::move(request)), completion_(std::move(completion)) {
    if (isWebUrl(request_.url)) {
      send();
    } else {
      finish(UrlError::BadUrl);
    }
  }

  ~Load() override {
    if (question_) question_->withdraw();
    if (reply_ == nullptr) return;
    reply_->disconnect(this);
    reply_->abort();
  }

 private:
  void send() {
    manager_.reset(new QNetworkAccessManager(QCoreApplication::instance()));
    const QNetworkRequest request = toNetworkRequest(request_);
    reply_ = request_.method == "GET"
                 ? manager_->get(request)
                 : manager_->sendCustomRequest(request, request_.method, request_.body);
    connect(reply_, &QNetworkReply::sslErrors, this, &Load::judgeCertificate);
    connect(reply_, &QNetworkReply::readyRead, this, &Load::takeData);
    connect(reply_, &QNetworkReply::finished, this, [this] { finish(classify(reply_->error())); });
    timer_.start(request_.timeout, [this] { finish(UrlError::TimedOut); });
  }

  // Qt cannot hold a handshake while the user thinks, so a question lets it fail, and a yes, which
  // pins the certificate, starts the request again.
  void judgeCertificate() {
    std::vector<Bytes> chain;
    for (const QSslCertificate& certificate : reply_->sslConfiguration().peerCertificateChain()) {
      const QByteArray der = certificate.toDer();
      chain.emplace_back(der.begin(), der.end());
    }
    const QUrl url = reply_->url();
    const TlsPeer peer{url.host(QUrl::EncodeUnicode).toStdString(),
                       static_cast<uint16_t>(url.port(kHttpsPort))};
    const auto takeAnswerSoon = [this] { postToMainThread(this, [this] { takeAnswer(); }); };
    question_ = trust::evaluate(peer, chain, takeAnswerSoon);
    if (!question_) return reply_->ignoreSslErrors();
    reply_->disconnect(this);
    timer_.stop();
    takeAnswerSoon();  // It may have been refused without asking.
  }

  void takeAnswer() {
    if (!question_ || question_->state() == TrustQuestion::State::Open) return;
    const bool accepted = question_->state() == TrustQuestion::State::Accepted;
    question_.reset();
    accepted ? send() : finish(UrlError::Certificate);
  }

  void takeData() {
    if (body_.size() + reply_->bytesAvailable() > request_.maxSize) {
      return finish(UrlError::TooLarge);
    }
    body_ += reply_->readAll();
  }

  // The completion runs from a timer, so that it never destroys a reply inside its own signal.
  void finish(UrlError error) {
    UrlResponse response{.error = error, .errorText = describe(error), .url = request_.url};
    if (error == UrlError::None) {
      response.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      response.url = reply_->url();
      response.contentType = reply_->rawHeader("Content-Type");
      response.body = std::move(body_);
    }
    if (reply_ != nullptr) reply_->disconnect(this);
    timer_.start(0ms, [response, completion = std::move(completion_)] { completion(response); });
  }

  UrlRequest request_;
  Completion completion_;
  std::unique_ptr<QNetworkAccessManager, DeleteLater> manager_;
  QNetworkReply* reply_ = nullptr;  // Owned by the manager.
  std::shared_ptr<TrustQuestion> question_;
  QByteArray body_;
  Timer timer_;
};

UrlLoader::UrlLoader() = default;
UrlLoader::~UrlLoader() = default;

void UrlLoader::load(const UrlRequest& request, Completion completion) {
  load_ = std::make_unique<Load>(
      request, [this, completion = std::move(completion)](const UrlResponse& response) {
        load_.reset();
        if (completion) completion(response);
      });
}

void UrlLoader::cancel() {
  load_.reset();
}

bool UrlLoader::isLoading() const {
  return load_ != nullptr;
}

bool isWebUrl(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == "http" || url.scheme() == "https");
}

UrlRequest formRequest(const QUrl& url, const QByteArray& encodedForm) {
  return {.url = url,
          .method = "POST",
          .body = encodedForm,
          .contentType = "application/x-www-form-urlencoded"};
}

void sendAndForget(const UrlRequest& request) {
  struct Sender : QObject {
    using QObject::QObject;
    UrlLoader loader;
  };
  auto* sender = new Sender(QCoreApplication::instance());
  sender->loader.load(request, [sender](const UrlResponse&) { delete sender; });
}

}  // namespace zerb::platform
