// X.509 certificates: what is shown to the user, the public key, and the system's verdict.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/primitives.h"

namespace zerb {

// Why the system does not trust a certificate.
enum class CertificateProblem { None, UnknownIssuer, WrongName, OutOfDate, Other };

// SHA-256 of the DER form, as upper-case hexadecimal pairs with colons between them.
std::string certificateFingerprint(ByteSpan der);

// "CN=name,O=..." on one line with control characters escaped; empty for a malformed certificate.
std::string certificateSubject(ByteSpan der);
std::string certificateIssuer(ByteSpan der);

// The contents of the subjectPublicKey bit string, which for RSA is a DER RSAPublicKey. The
// algorithm label is not looked at: licensing certificates mislabel their keys. Empty on failure.
Bytes certificatePublicKey(ByteSpan der);

// The RSA key of a certificate; nothing when it is malformed or holds another kind of key.
std::optional<RsaPublicKey> certificateRsaKey(ByteSpan der);

// Checks a TLS server's chain (DER, the server's own certificate first) against the system trust
// store, which SSL_CERT_FILE and SSL_CERT_DIR replace, and against `host`, a name or an address.
CertificateProblem verifyCertificateChain(const std::vector<Bytes>& chain, const std::string& host);

// Reads the system trust store now, so that the first connection need not.
void preloadSystemTrustStore();

}  // namespace zerb
