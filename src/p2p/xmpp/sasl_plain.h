// Signing in with SASL PLAIN (RFC 4616). The password is only encoded, so TLS must carry it.
#pragma once

#include <string>
#include <vector>

#include "p2p/base/crypt_string.h"
#include "p2p/xmpp/jid.h"
#include "p2p/xmpp/xml_element.h"

namespace zerb::p2p {

class SaslPlainMechanism {
 public:
  SaslPlainMechanism(Jid user, std::string_view password)
      : user_(std::move(user)), password_(password) {}

  static std::string GetMechanismName() { return "PLAIN"; }
  // PLAIN when it is offered on an encrypted stream; otherwise empty, and nothing may be sent.
  static std::string ChooseBestSaslMechanism(const std::vector<std::string>& offered,
                                             bool encrypted);

  // The `auth` element with the credentials.
  XmlElement StartSaslAuth() const;

 private:
  Jid user_;
  FormatCryptString password_;
};

}  // namespace zerb::p2p
