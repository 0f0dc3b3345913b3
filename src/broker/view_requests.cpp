#include "broker/view_requests.h"

#include "broker/view_xml.h"

namespace zerb::broker {
namespace {

using NamedValues = std::initializer_list<std::pair<std::string, std::string_view>>;

constexpr char kRdpProtocol[] = "<protocol><name>RDP</name></protocol>";

std::string element(const std::string& name, const std::string& content) {
  return "<" + name + ">" + content + "</" + name + ">";
}

std::string document(const std::string& operation) {
  return R"(<?xml version="1.0"?><broker version="4.0">)" + operation + "</broker>";
}

std::string submitAuthentication(const std::string& screen, NamedValues values) {
  std::string params;
  for (const auto& [name, value] : values) {
    params += element(
        "param", element("name", name) + element("values", element("value", xml_escape(value))));
  }
  const std::string content = element("name", screen) + element("params", params);
  return document(element("do-submit-authentication", element("screen", content)));
}

std::string environmentInformation(NamedValues values) {
  std::string items;
  for (const auto& [name, value] : values) {
    items += "<info name=\"" + name + "\">" + xml_escape(value) + "</info>";
  }
  return element("environment-information", items);
}

}  // namespace

std::string view_xml_get_config() {
  return document("<get-configuration/>");
}

std::string view_xml_accept_disclaimer() {
  return submitAuthentication("disclaimer", {{"accept", "true"}});
}

std::string view_xml_login(const ViewCredentials& credentials) {
  return submitAuthentication("windows-password", {{"username", credentials.user},
                                                   {"domain", credentials.domain},
                                                   {"password", credentials.password}});
}

std::string view_xml_login_passcode(std::string_view user, std::string_view passcode) {
  return submitAuthentication("securid-passcode", {{"username", user}, {"passcode", passcode}});
}

std::string view_xml_login_passcode_nexttoken(std::string_view token) {
  return submitAuthentication("securid-nexttokencode", {{"tokencode", token}});
}

std::string view_xml_get_tunnel() {
  return document("<get-tunnel-connection/>");
}

std::string view_xml_get_desktop() {
  return document(element("get-desktops", element("supported-protocols", kRdpProtocol)));
}

std::string view_xml_get_global_preference() {
  return document("<get-user-global-preferences/>");
}

std::string view_xml_get_desktop_conn(std::string_view desktopId,
                                      const ViewCredentials& credentials,
                                      unsigned brokerMajorVersion) {
  const std::string environment = environmentInformation({
      {"IP_Address", "127.0.0.1"},
      {"MAC_Address", ""},
      {"Machine_Name", kMachineName},
      {"Machine_Domain", ""},
      {"LoggedOn_Username", credentials.user},
      {"LoggedOn_Domainname", credentials.domain},
      {"Type", kMachineName},
      {brokerMajorVersion >= 4 ? "Windows_Timezone" : "TimeOffset_GMT", "timezone"},
  });
  const std::string desktop = element("desktop-id", xml_escape(desktopId));
  return document(element("get-desktop-connection", desktop + kRdpProtocol + environment));
}

std::string view_xml_logout() {
  return document("<do-logout/>");
}

}  // namespace zerb::broker
