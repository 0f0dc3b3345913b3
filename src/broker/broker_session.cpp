#include "broker/broker_session.h"

#include <algorithm>

#include "broker/http_client.h"
#include "broker/tunnel.h"

namespace zerb::broker {
namespace {

using Screen = AuthenticationReply::Screen;

constexpr char kBrokerPath[] = "/broker/xml";

}  // namespace

ViewBrokerSession::ViewBrokerSession(BrokerSettings settings) : settings_(std::move(settings)) {}

ViewBrokerSession::~ViewBrokerSession() = default;

// Each request has a connection of its own. The result is the reply's `broker` element.
std::optional<XmlElement> ViewBrokerSession::view_xml_rcv(const std::string& request,
                                                          const StopSignal& stop) {
  message_.clear();
  failureKind_ = ViewResult::Failed;
  const std::optional<Url> url = url_parse(settings_.url + kBrokerPath);
  if (!url || stop.requested()) return std::nullopt;

  http_conn http(*url, cookies_, {.connect = {&stop, settings_.acceptAnyCertificate}});
  http.http_write(request);
  if (!http.connectOutcome()) noteNoConnection(http.connectOutcome());
  const std::optional<std::string> body = http.http_read();
  std::optional<XmlElement> document = body ? view_xml_parse(*body) : std::nullopt;
  if (!document || !(*document)["broker"].exists() || stop.requested()) return std::nullopt;
  return std::move(document->children.front());
}

// A request that gets no sound reply gives the reader's empty result, which stands for failure.
template <typename Reader>
auto ViewBrokerSession::exchange(const std::string& request, Reader read, const StopSignal& stop) {
  std::invoke_result_t<Reader, const XmlElement&> answer;
  if (const std::optional<XmlElement> reply = view_xml_rcv(request, stop)) {
    answer = read(*reply);
    message_ = answer.message;
  }
  return answer;
}

ViewResult ViewBrokerSession::failure(const StopSignal& stop) const {
  return stop.requested() ? ViewResult::Aborted : failureKind_;
}

void ViewBrokerSession::noteNoConnection(const SslOutcome& outcome) {
  message_ = outcome.message;
  if (outcome.error == SslError::Untrusted) {
    failureKind_ = ViewResult::Untrusted;
  } else if (!message_.empty()) {
    failureKind_ = ViewResult::Unreachable;
  }
}

ViewResult ViewBrokerSession::follow(AuthenticationReply reply, const StopSignal& stop) {
  switch (reply.screen) {
    case Screen::SignedIn: signedIn_ = true; return ViewResult::Ok;
    case Screen::Password: domains_ = std::move(reply.domains); return ViewResult::Ok;
    case Screen::Passcode: return ViewResult::NeedsPasscode;
    case Screen::NextToken: return ViewResult::NeedsNextToken;
    case Screen::Disclaimer:
      return follow(exchange(view_xml_accept_disclaimer(), readDisclaimerReply, stop), stop);
    default: return failure(stop);
  }
}

ViewResult ViewBrokerSession::view_init(const StopSignal& stop) {
  cookies_.clean_cookie();
  const auto read = [this](const XmlElement& broker) {
    brokerMajorVersion_ = brokerMajorVersion(broker);
    return readConfiguration(broker);
  };
  return follow(exchange(view_xml_get_config(), read, stop), stop);
}

ViewResult ViewBrokerSession::view_securid_login(const std::string& passcode,
                                                 const StopSignal& stop) {
  const std::string request = view_xml_login_passcode(settings_.credentials.user, passcode);
  AuthenticationReply reply = exchange(request, readSecurIdReply, stop);
  if (reply.screen == Screen::Refused || reply.screen == Screen::Passcode) return view_init(stop);
  return follow(std::move(reply), stop);
}

ViewResult ViewBrokerSession::submitNextToken(const std::string& token, const StopSignal& stop) {
  return follow(exchange(view_xml_login_passcode_nexttoken(token), readSecurIdReply, stop), stop);
}

ViewResult ViewBrokerSession::view_signon(Purpose purpose, const StopSignal& stop) {
  if (!signedIn_) {
    const std::string request = view_xml_login(settings_.credentials);
    follow(exchange(request, readPasswordReply, stop), stop);
    if (!signedIn_) return failure(stop);
  }
  if (const ViewResult result = openTunnel(purpose, stop); result != ViewResult::Ok) return result;

  auto desktops = exchange(view_xml_get_desktop(), readDesktops, stop).value;
  if (desktops) {
    desktops_ = std::move(*desktops);
    // Brokers expect the question; no preference in the answer applies to this client.
    view_xml_rcv(view_xml_get_global_preference(), stop);
    if (!stop.requested() && !desktopNames().empty()) return ViewResult::Ok;
  }
  tunnel_.reset();
  return failure(stop);
}

ViewResult ViewBrokerSession::openTunnel(Purpose purpose, const StopSignal& stop) {
  const auto info = exchange(view_xml_get_tunnel(), readTunnelInfo, stop).value;
  if (!info) return failure(stop);
  if (info->bypass || purpose != Purpose::Connect) return ViewResult::Ok;

  const std::optional<Url> server = url_parse(info->server, settings_.secure);
  if (!server) return ViewResult::Failed;
  tunnel_ = std::make_unique<Tunnel>(*server, info->connectionId, settings_.acceptAnyCertificate);
  const SslOutcome outcome = tunnel_->waitUntilReady(stop);
  if (outcome) return ViewResult::Ok;
  tunnel_.reset();
  noteNoConnection(outcome);
  return failure(stop);
}

ViewResult ViewBrokerSession::view_getHostByName(const std::string& name, const StopSignal& stop) {
  const auto desktop = std::ranges::find(desktops_, name, &ViewDesktopRecord::name);
  if (desktop == desktops_.end()) return failure(stop);
  const std::string request =
      view_xml_get_desktop_conn(desktop->id, settings_.credentials, brokerMajorVersion_);
  auto connection = exchange(request, readDesktopConnection, stop).value;
  if (!connection) return failure(stop);
  connection_ = std::move(*connection);
  return ViewResult::Ok;
}

void ViewBrokerSession::view_logout(const StopSignal& stop) {
  view_xml_rcv(view_xml_logout(), stop);
  tunnel_.reset();
}

std::vector<std::string> ViewBrokerSession::desktopNames() const {
  std::vector<std::string> names;
  for (const ViewDesktopRecord& desktop : desktops_) {
    if (desktop.shown && !desktop.name.empty()) names.push_back(desktop.name);
  }
  return names;
}

std::string ViewBrokerSession::tunnelDestination() const {
  if (!tunnel_ || connection_.address != "127.0.0.1") return {};
  return tunnel_->destinationOf(connection_.port);
}

}  // namespace zerb::broker
