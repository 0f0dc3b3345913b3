#include "crypto/certificate.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <mutex>

#include "crypto/ber.h"

namespace zerb {
namespace {

ssl::Ptr<X509> parseCertificate(ByteSpan der) {
  const uint8_t* cursor = der.data();
  ssl::Ptr<X509> certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  ERR_clear_error();
  return certificate;
}

std::string nameText(const X509_NAME* name) {
  const ssl::Ptr<BIO> text(BIO_new(BIO_s_mem()));
  constexpr unsigned long kReadable = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
  if (!text || X509_NAME_print_ex(text.get(), name, 0, kReadable) <= 0) return {};
  char* characters = nullptr;
  const long length = BIO_get_mem_data(text.get(), &characters);
  return {characters, static_cast<size_t>(length)};
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Reading the store takes a noticeable time, so it is kept until the environment names another.
ssl::Ptr<X509_STORE> systemTrustStore() {
  struct Cache {
    std::mutex mutex;
    std::string source;
    ssl::Ptr<X509_STORE> store;
  };
  static Cache& cache = *new Cache;  // A connection may still be verifying when the process exits.

  const std::string source = environment("SSL_CERT_FILE") + '\n' + environment("SSL_CERT_DIR");
  const std::lock_guard lock(cache.mutex);
  if (!cache.store || source != cache.source) {
    cache.store.reset(X509_STORE_new());
    ssl::require(cache.store && X509_STORE_set_default_paths(cache.store.get()),
                 "reading the trust store");
    cache.source = source;
  }
  X509_STORE_up_ref(cache.store.get());
  return ssl::Ptr<X509_STORE>(cache.store.get());
}

bool expectHost(X509_VERIFY_PARAM* parameters, const std::string& host) {
  // OpenSSL reads an empty name as "any host" and a leading dot as "any host in this domain".
  if (host.empty() || host.front() == '.') return false;
  X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  return X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) == 1 ||
         X509_VERIFY_PARAM_set1_host(parameters, host.data(), host.size()) == 1;
}

CertificateProblem problemOf(int verifyError) {
  switch (verifyError) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return CertificateProblem::UnknownIssuer;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return CertificateProblem::WrongName;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID: return CertificateProblem::OutOfDate;
    default: return CertificateProblem::Other;
  }
}

CertificateProblem verify(X509* leaf, STACK_OF(X509) * others, const std::string& host) {
  constexpr int kAuthenticationLevel = 2;  // No SHA-1 signatures, no RSA keys under 2048 bits.
  const auto store = systemTrustStore();
  const ssl::Ptr<X509_STORE_CTX> context(X509_STORE_CTX_new());
  if (!context || !X509_STORE_CTX_init(context.get(), store.get(), leaf, others) ||
      !X509_STORE_CTX_set_default(context.get(), "ssl_server")) {
    return CertificateProblem::Other;
  }
  X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
  X509_VERIFY_PARAM_set_auth_level(parameters, kAuthenticationLevel);
  if (!expectHost(parameters, host)) return CertificateProblem::WrongName;
  if (X509_verify_cert(context.get()) == 1) return CertificateProblem::None;
  return problemOf(X509_STORE_CTX_get_error(context.get()));
}

Bytes withoutLeadingZeros(ByteSpan number) {
  while (!number.empty() && number.front() == 0) number = number.subspan(1);
  return {number.begin(), number.end()};
}

}  // namespace

std::string certificateFingerprint(ByteSpan der) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t byte : sha256({der})) {
    if (!text.empty()) text += ':';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

std::string certificateSubject(ByteSpan der) {
  const auto certificate = parseCertificate(der);
  return certificate ? nameText(X509_get_subject_name(certificate.get())) : std::string();
}

std::string certificateIssuer(ByteSpan der) {
  const auto certificate = parseCertificate(der);
  return certificate ? nameText(X509_get_issuer_name(certificate.get())) : std::string();
}

Bytes certificatePublicKey(ByteSpan der) {
  const auto certificate = parseCertificate(der);
  const ASN1_BIT_STRING* key = certificate ? X509_get0_pubkey_bitstr(certificate.get()) : nullptr;
  if (!key) return {};
  const ByteSpan bytes(ASN1_STRING_get0_data(key), static_cast<size_t>(ASN1_STRING_length(key)));
  return {bytes.begin(), bytes.end()};
}

std::optional<RsaPublicKey> certificateRsaKey(ByteSpan der) {
  const Bytes encoded = certificatePublicKey(der);
  ByteReader in(encoded);
  ByteReader numbers = ber::enter(in, ber::kSequence);
  RsaPublicKey key{.modulus = withoutLeadingZeros(ber::readBytes(numbers, ber::kInteger)),
                   .exponent = withoutLeadingZeros(ber::readBytes(numbers, ber::kInteger))};
  if (!numbers.ok() || key.modulus.empty() || key.exponent.empty()) return std::nullopt;
  return key;
}

CertificateProblem verifyCertificateChain(const std::vector<Bytes>& chain,
                                          const std::string& host) {
  const auto freeStack = [](STACK_OF(X509) * stack) { sk_X509_free(stack); };
  const std::unique_ptr<STACK_OF(X509), decltype(freeStack)> stack(sk_X509_new_null());
  std::vector<ssl::Ptr<X509>> certificates;
  for (const Bytes& der : chain) {
    X509* certificate = certificates.emplace_back(parseCertificate(der)).get();
    if (!certificate || sk_X509_push(stack.get(), certificate) <= 0) {
      return CertificateProblem::Other;
    }
  }
  if (certificates.empty()) return CertificateProblem::Other;
  const CertificateProblem problem = verify(certificates.front().get(), stack.get(), host);
  ERR_clear_error();
  return problem;
}

void preloadSystemTrustStore() {
  systemTrustStore();
}

}  // namespace zerb
