// Owning pointers to OpenSSL objects, without OpenSSL's headers.
#pragma once

#include <memory>

struct bignum_ctx;
struct bignum_st;
struct bio_st;
struct evp_cipher_ctx_st;
struct evp_mac_ctx_st;
struct evp_md_ctx_st;
struct ssl_st;
struct x509_st;
struct x509_store_ctx_st;
struct x509_store_st;

namespace zerb::ssl {

struct Free {
  void operator()(bignum_ctx* object) const;
  void operator()(bignum_st* object) const;
  void operator()(bio_st* object) const;
  void operator()(evp_cipher_ctx_st* object) const;
  void operator()(evp_mac_ctx_st* object) const;
  void operator()(evp_md_ctx_st* object) const;
  void operator()(ssl_st* object) const;
  void operator()(x509_st* object) const;
  void operator()(x509_store_ctx_st* object) const;
  void operator()(x509_store_st* object) const;
};

template <typename T>
using Ptr = std::unique_ptr<T, Free>;

// Ends the process with OpenSSL's reason unless `succeeded`. For calls that no input can make fail.
void require(bool succeeded, const char* what);

}  // namespace zerb::ssl
