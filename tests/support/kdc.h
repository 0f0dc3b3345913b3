// A real Kerberos key distribution centre: RC4-HMAC only, over TCP.
#pragma once

#include <string>

#include "support/server.h"

namespace zerb::test {

struct KdcOptions {
  std::string realm = "T.TEST";
  std::string user = "u";
  std::string password = "secret";
  bool requirePreauthentication = true;
  std::string service = "TERMSRV/host";
};

class Kdc : public Server {
 public:
  explicit Kdc(const KdcOptions& options = {});

  // The value for KRB5_CONFIG.
  std::string configFile() const { return dir().file("krb5.conf"); }
  // The service's key, the value for KRB5_KTNAME.
  std::string keytab() const { return dir().file("keytab"); }
};

}  // namespace zerb::test
