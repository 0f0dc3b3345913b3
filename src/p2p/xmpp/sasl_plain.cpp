#include "p2p/xmpp/sasl_plain.h"

#include <algorithm>

#include "base/base64.h"
#include "p2p/xmpp/stanzas.h"

namespace zerb::p2p {

std::string SaslPlainMechanism::ChooseBestSaslMechanism(const std::vector<std::string>& offered,
                                                        bool encrypted) {
  const bool isOffered = std::count(offered.begin(), offered.end(), GetMechanismName()) > 0;
  return encrypted && isOffered ? GetMechanismName() : "";
}

XmlElement SaslPlainMechanism::StartSaslAuth() const {
  constexpr std::string_view kSeparator("\0", 1);
  FormatCryptString credential(kSeparator);
  credential.Append(user_.node()).Append(kSeparator).Append(password_.GetData());

  XmlElement auth({NS_SASL, "auth"});
  auth.SetAttr("mechanism", GetMechanismName());
  auth.AddText(base64Encode(asBytes(credential.GetData())));
  return auth;
}

}  // namespace zerb::p2p
