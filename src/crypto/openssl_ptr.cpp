#include "crypto/openssl_ptr.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstdlib>

namespace zerb::ssl {

void Free::operator()(BN_CTX* object) const {
  BN_CTX_free(object);
}
void Free::operator()(BIGNUM* object) const {
  BN_clear_free(object);
}
void Free::operator()(BIO* object) const {
  BIO_free(object);
}
void Free::operator()(EVP_CIPHER_CTX* object) const {
  EVP_CIPHER_CTX_free(object);
}
void Free::operator()(EVP_MAC_CTX* object) const {
  EVP_MAC_CTX_free(object);
}
void Free::operator()(EVP_MD_CTX* object) const {
  EVP_MD_CTX_free(object);
}
void Free::operator()(SSL* object) const {
  SSL_free(object);
}
void Free::operator()(X509* object) const {
  X509_free(object);
}
void Free::operator()(X509_STORE_CTX* object) const {
  X509_STORE_CTX_free(object);
}
void Free::operator()(X509_STORE* object) const {
  X509_STORE_free(object);
}

void require(bool succeeded, const char* what) {
  if (succeeded) return;
  std::fprintf(stderr, "OpenSSL is unusable: %s failed\n", what);
  ERR_print_errors_fp(stderr);
  std::abort();
}

}  // namespace zerb::ssl
