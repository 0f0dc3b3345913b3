// Real XMPP, STUN and TURN servers for the peer-to-peer path.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "support/certificates.h"
#include "support/server.h"

namespace zerb::test {

// STUN, and TURN with long-term credentials, on one UDP port.
class TurnServer : public Server {
 public:
  static constexpr char kUser[] = "u";
  static constexpr char kPassword[] = "secret";

  TurnServer();
};

struct XmppOptions {
  std::string domain = "example.test";
  // User name and password.
  std::map<std::string, std::string> accounts = {{"u", "secret"}, {"other", "secret"}};
  // The XML inside the answer to a google:jingleinfo query, such as
  // `<stun><server host='127.0.0.1' udp='3478'/></stun>`.
  std::string jingleInfo = {};
  // By default one from `testAuthority()` for the domain and 127.0.0.1.
  std::optional<Certificate> certificate = {};
  // More global lines for its configuration file.
  std::string config = {};
  uint16_t port = 0;
};

// Insists on TLS. Its `log()` shows the opening tag of every stanza, so "<auth" tells whether a
// client has tried to sign in.
class XmppServer : public Server {
 public:
  explicit XmppServer(const XmppOptions& options = {});

  const Certificate& certificate() const { return certificate_; }

 private:
  Certificate certificate_;
};

}  // namespace zerb::test
