// Certificates for test servers, made with the openssl program.
#pragma once

#include <string>

#include "support/temp_dir.h"

namespace zerb::test {

// Two PEM files. They last as long as the authority that issued them.
struct Certificate {
  std::string certFile;
  std::string keyFile;

  // The SHA-256 of the certificate, as "AB:CD:...".
  std::string fingerprint() const;
};

struct CertificateOptions {
  std::string host = "localhost";
  // Whether it is also valid for the address 127.0.0.1.
  bool loopbackAddress = true;
  // 0 gives a P-256 key, which is much quicker to make.
  int rsaBits = 0;
};

// An issuer that nobody trusts until a test says so with `TrustedAuthority`.
class CertificateAuthority {
 public:
  CertificateAuthority();

  std::string certFile() const { return dir_.file("ca.pem"); }
  // A new certificate with a new key on every call.
  Certificate issue(const CertificateOptions& options = {});

 private:
  TempDir dir_;
  int issued_ = 0;
};

// The issuer of the certificate of every server fixture that is not given one.
CertificateAuthority& testAuthority();

// While it lives, the authority is the system trust store of this process and its children.
class TrustedAuthority {
 public:
  explicit TrustedAuthority(const CertificateAuthority& authority = testAuthority())
      : store_("SSL_CERT_FILE", authority.certFile()) {}

 private:
  ScopedEnv store_;
};

}  // namespace zerb::test
