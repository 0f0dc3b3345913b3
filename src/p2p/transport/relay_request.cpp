#include "p2p/transport/relay_request.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/log.h"
#include "base/text.h"
#include "crypto/ssl_socket.h"
#include "p2p/base/http_authentication.h"
#include "p2p/base/http_common.h"
#include "p2p/base/url.h"

namespace zerb::p2p {
namespace {

constexpr std::string_view kPath = "/relay/credentials";
constexpr std::string_view kAuthorization = "Authorization";
constexpr std::string_view kTokenUser = "token";
constexpr uint16_t kDefaultTurnPort = 3478;
constexpr Duration kStepLimit = 10s;
constexpr size_t kMaxResponse = 16 * 1024;
constexpr auto kReplace = HttpData::HeaderCombine::Replace;

std::optional<HttpResponseData> receiveResponse(SslSocket& socket) {
  const Deadline deadline = kStepLimit;
  std::string received;
  std::array<uint8_t, 4096> buffer;
  while (received.size() <= kMaxResponse) {
    const IoResult read = socket.SSL_RECV(buffer, deadline);
    if (read.status != IoStatus::Ok && read.status != IoStatus::Closed) break;
    received += asText(std::span(buffer).first(read.count));

    const HttpHeadResult parsed = parseHttpHead(received);
    HttpResponseData response;
    if (parsed.state == HttpHeadResult::State::Complete && response.assignHead(parsed.head)) {
      response.document = received.substr(parsed.length);
      const auto length = HttpCodeHasBody(response.statusCode) ? parsed.head.contentLength() : 0;
      if (length ? response.document.size() >= *length : read.status == IoStatus::Closed)
        return response;
    }
    if (read.status == IoStatus::Closed) break;
  }
  return std::nullopt;
}

std::optional<HttpResponseData> exchange(const Url& url, const HttpRequestData& request,
                                         const StopSignal& stop) {
  const SslConnection connection =
      MOCANA_SSL_CONNECTION({.peer = {url.host, url.port}}, kStepLimit, &stop);
  if (!connection.socket) {
    logInfo("Relay host %s: %s", url.host.c_str(), connection.outcome.message.c_str());
    return std::nullopt;
  }
  if (connection.socket->SSL_SEND(asBytes(request.formatHead()), kStepLimit) != IoStatus::Ok)
    return std::nullopt;
  return receiveResponse(*connection.socket);
}

// For a host that wants the token as a Basic or Digest password.
std::optional<std::string> answerChallenge(const HttpResponseData& response,
                                           const HttpRequestData& request,
                                           const std::string& token) {
  std::optional<HttpAuthContext> context;
  for (const HttpField& header : response.headers) {
    if (headerFromString(header.name) != HttpHeader::WwwAuthenticate) continue;
    const HttpAuthAnswer answer = HttpAuthenticate(header.value, ToString(request.verb),
                                                   request.path, {kTokenUser, token}, context);
    if (answer.result == HttpAuthAnswer::Result::Response) return answer.response;
  }
  return std::nullopt;
}

std::optional<RelayCredentials> parseCredentials(std::string_view document, const Url& url) {
  std::map<std::string_view, std::string> values;
  for (std::string_view line : split(document, '\n'))
    if (const size_t equals = line.find('='); equals != std::string_view::npos)
      values[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));

  const auto port =
      values["port"].empty() ? kDefaultTurnPort : parseNumber<uint16_t>(values["port"]);
  if (!port || values["username"].empty() || values["password"].empty()) return std::nullopt;
  const std::string& host = values["host"].empty() ? url.host : values["host"];
  return RelayCredentials{{host, *port}, values["username"], values["password"]};
}

}  // namespace

std::optional<RelayCredentials> requestRelayCredentials(const RelayRequest& relay,
                                                        const StopSignal& stop) {
  Url url{.secure = true};
  url.set_address(relay.relayHost);
  const std::string token(trim(relay.token));
  const auto breaksHeader = [](unsigned char c) { return c < ' '; };
  if (!url.valid() || std::any_of(token.begin(), token.end(), breaksHeader)) return std::nullopt;

  HttpRequestData request;
  // With this version the answer is never chunked, and the connection ends after it.
  request.version = HttpVersion::V1_0;
  request.path = kPath;
  request.changeHeader(ToString(HttpHeader::Host), url.address(), kReplace);
  request.changeHeader(ToString(HttpHeader::UserAgent), relay.userAgent, kReplace);
  request.changeHeader(kAuthorization, "Bearer " + token, kReplace);

  std::optional<HttpResponseData> response = exchange(url, request, stop);
  if (response && response->statusCode == 401) {
    if (const auto answer = answerChallenge(*response, request, token)) {
      request.changeHeader(kAuthorization, *answer, kReplace);
      response = exchange(url, request, stop);
    }
  }
  if (!response || response->statusCode != 200) return std::nullopt;
  return parseCredentials(response->document, url);
}

}  // namespace zerb::p2p
