#include "broker/view_replies.h"

#include "base/text.h"

namespace zerb::broker {
namespace {

using Screen = AuthenticationReply::Screen;

// The `authentication` of a reply: the screen that the broker wants filled in.
class ScreenOffer {
 public:
  explicit ScreenOffer(const XmlElement& operation)
      : screen_(operation["authentication,screen"]), params_(screen_.all("params,param")) {}

  bool is(std::string_view name) const { return screen_["name"].is(name); }
  bool paramIs(size_t index, std::string_view name) const { return param(index)["name"].is(name); }
  const XmlElement& value(size_t index) const { return param(index)["values,value"]; }

  AuthenticationReply askForPassword(size_t domainParam) const {
    AuthenticationReply reply{Screen::Password};
    for (const XmlElement* domain : param(domainParam).all("values,value")) {
      if (!domain->text.empty()) reply.domains.push_back(domain->text);
    }
    return reply;
  }

 private:
  const XmlElement& param(size_t index) const {
    static const XmlElement kAbsent;
    return index < params_.size() ? *params_[index] : kAbsent;
  }

  const XmlElement& screen_;
  std::vector<const XmlElement*> params_;
};

bool succeeded(const XmlElement& broker, const XmlElement& operation) {
  return !broker["result"].is("error") && operation["result"].is("ok");
}

AuthenticationReply failure(std::string message) {
  return {.screen = Screen::Failed, .message = std::move(message)};
}

// The screens with which a sign-in can begin, before or after the disclaimer.
AuthenticationReply readFirstScreen(const ScreenOffer& offer) {
  if (offer.is("securid-passcode")) return {Screen::Passcode};
  if (offer.is("windows-password") && offer.paramIs(0, "domain")) return offer.askForPassword(0);
  return {};
}

// Choosing a new PIN is not offered. A PIN that the broker has made up is no message to show.
AuthenticationReply readPinChange(const ScreenOffer& offer) {
  const bool explains =
      offer.value(0).is("MUST_CHOOSE_PIN") || offer.value(0).is("USER_SELECTABLE");
  return failure(explains ? offer.value(1).text : "");
}

}  // namespace

unsigned brokerMajorVersion(const XmlElement& broker) {
  return parseNumber<unsigned>(split(broker.firstAttribute, '.').front()).value_or(0);
}

AuthenticationReply readConfiguration(const XmlElement& broker) {
  const XmlElement& operation = broker["configuration"];
  if (!succeeded(broker, operation)) return failure(operation["user-message"].text);
  const ScreenOffer offer(operation);
  return offer.is("disclaimer") ? AuthenticationReply{Screen::Disclaimer} : readFirstScreen(offer);
}

AuthenticationReply readDisclaimerReply(const XmlElement& broker) {
  const XmlElement& operation = broker["submit-authentication"];
  if (broker["result"].is("error") || !operation["result"].is("partial")) {
    return failure(operation["user-message"].text);
  }
  const ScreenOffer offer(operation);
  if (offer.is("windows-password") && offer.paramIs(0, "error")) {
    return failure(view_format_str(offer.value(0).text));
  }
  return readFirstScreen(offer);
}

AuthenticationReply readSecurIdReply(const XmlElement& broker) {
  const XmlElement& operation = broker["submit-authentication"];
  const XmlElement& result = operation["result"];
  if (broker["result"].is("error")) return {};
  if (result.is("ok")) return {Screen::SignedIn};
  if (result.is("error"))
    return {.screen = Screen::Refused, .message = operation["user-message"].text};
  if (!result.is("partial")) return {};

  const ScreenOffer offer(operation);
  if (offer.is("windows-password"))
    return offer.askForPassword(offer.paramIs(0, "username") ? 1 : 0);
  if (offer.is("securid-nexttokencode")) return {Screen::NextToken};
  if (offer.is("securid-passcode")) return {Screen::Passcode};
  if (offer.is("securid-pinchange")) return readPinChange(offer);
  return failure(offer.value(0).text);
}

AuthenticationReply readPasswordReply(const XmlElement& broker) {
  const XmlElement& operation = broker["submit-authentication"];
  if (operation["result"].is("ok")) return {Screen::SignedIn};
  if (operation["result"].is("partial")) return failure(ScreenOffer(operation).value(0).text);
  return failure(operation["user-message"].text);
}

BrokerAnswer<ViewTunnelInfo> readTunnelInfo(const XmlElement& broker) {
  const XmlElement& operation = broker["tunnel-connection"];
  if (!succeeded(broker, operation)) return {std::nullopt, operation["user-message"].text};
  return {ViewTunnelInfo{.bypass = operation["bypass-tunnel"].is("true"),
                         .connectionId = operation["connection-id"].text,
                         .server = operation["server1"].text}};
}

BrokerAnswer<std::vector<ViewDesktopRecord>> readDesktops(const XmlElement& broker) {
  const XmlElement& operation = broker["desktops"];
  if (!succeeded(broker, operation)) return {std::nullopt, operation["user-message"].text};
  std::vector<ViewDesktopRecord> desktops;
  for (const XmlElement* desktop : operation.all("desktop")) {
    desktops.push_back({.id = (*desktop)["id"].text,
                        .name = (*desktop)["name"].text,
                        .shown = !(*desktop)["protocol-match"].is("FALSE")});
  }
  return {std::move(desktops)};
}

BrokerAnswer<ViewDesktopConnection> readDesktopConnection(const XmlElement& broker) {
  const XmlElement& operation = broker["desktop-connection"];
  if (!succeeded(broker, operation)) {
    return {std::nullopt, view_format_str(operation["user-message"].text)};
  }
  const XmlElement& address = operation["address"];
  const uint16_t port = parseNumber<uint16_t>(trim(operation["port"].text)).value_or(0);
  if (address.text.empty() || port == 0) return {};
  return {ViewDesktopConnection{.address = address.is("localhost") ? "127.0.0.1" : address.text,
                                .port = port,
                                .user = operation["user-name"].text,
                                .password = operation["password"].text,
                                .domain = operation["domain-name"].text}};
}

}  // namespace zerb::broker
