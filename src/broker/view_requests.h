// The documents that the client posts to a broker. Every text that goes into one is escaped.
#pragma once

#include <string>
#include <string_view>

namespace zerb::broker {

// What brokers know this kind of client as.
inline constexpr char kMachineName[] = "iPhone";

struct ViewCredentials {
  std::string user;
  std::string password;
  std::string domain;
};

std::string view_xml_get_config();
std::string view_xml_accept_disclaimer();
std::string view_xml_login(const ViewCredentials& credentials);
std::string view_xml_login_passcode(std::string_view user, std::string_view passcode);
std::string view_xml_login_passcode_nexttoken(std::string_view token);
std::string view_xml_get_tunnel();
std::string view_xml_get_desktop();
std::string view_xml_get_global_preference();
std::string view_xml_get_desktop_conn(std::string_view desktopId,
                                      const ViewCredentials& credentials,
                                      unsigned brokerMajorVersion);
std::string view_xml_logout();

}  // namespace zerb::broker
