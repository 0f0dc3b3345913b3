#include "crypto/primitives.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <bit>

namespace zerb {
namespace {

using ssl::require;

constexpr size_t kDesBlock = 8;
constexpr size_t kGcmNonce = 12;
constexpr size_t kGcmTag = 16;
constexpr size_t kMaxRsaBytes = 16384 / 8;

OSSL_LIB_CTX* newLibraryWithOldAlgorithms() {
  OSSL_LIB_CTX* library = OSSL_LIB_CTX_new();
  require(library && OSSL_PROVIDER_load(library, "default"), "loading the default provider");
  require(OSSL_PROVIDER_load(library, "legacy"), "loading the legacy provider");
  return library;
}

// Fetched once and kept for the life of the process, since a fetch costs more than a short hash.
struct Algorithms {
  OSSL_LIB_CTX* library = newLibraryWithOldAlgorithms();
  EVP_MD* md4 = EVP_MD_fetch(library, "MD4", nullptr);
  EVP_MD* md5 = EVP_MD_fetch(library, "MD5", nullptr);
  EVP_MD* sha1 = EVP_MD_fetch(library, "SHA1", nullptr);
  EVP_MD* sha256 = EVP_MD_fetch(library, "SHA256", nullptr);
  EVP_MAC* hmac = EVP_MAC_fetch(library, "HMAC", nullptr);
  EVP_CIPHER* rc4 = EVP_CIPHER_fetch(library, "RC4", nullptr);
  EVP_CIPHER* des = EVP_CIPHER_fetch(library, "DES-ECB", nullptr);
  EVP_CIPHER* tripleDes = EVP_CIPHER_fetch(library, "DES-EDE3-CBC", nullptr);
  EVP_CIPHER* aesGcm = EVP_CIPHER_fetch(library, "AES-256-GCM", nullptr);
};

const Algorithms& algorithms() {
  static const Algorithms fetched;
  return fetched;
}

template <typename Digest>
Digest hash(const EVP_MD* algorithm, Pieces data) {
  thread_local const ssl::Ptr<EVP_MD_CTX> context(EVP_MD_CTX_new());
  require(context && EVP_DigestInit_ex2(context.get(), algorithm, nullptr), "starting a hash");
  for (ByteSpan piece : data) {
    require(EVP_DigestUpdate(context.get(), piece.data(), piece.size()), "hashing");
  }
  Digest digest;
  require(EVP_DigestFinal_ex(context.get(), digest.data(), nullptr), "finishing a hash");
  return digest;
}

ssl::Ptr<EVP_MAC_CTX> newHmac(const char* digestName) {
  ssl::Ptr<EVP_MAC_CTX> context(EVP_MAC_CTX_new(algorithms().hmac));
  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(digestName), 0),
      OSSL_PARAM_construct_end()};
  require(context && EVP_MAC_CTX_set_params(context.get(), parameters), "creating an HMAC");
  return context;
}

template <typename Digest>
Digest hmac(EVP_MAC_CTX* context, ByteSpan key, Pieces data) {
  // A null key would mean "the same key as last time".
  static constexpr uint8_t kEmptyKey = 0;
  const uint8_t* keyBytes = key.empty() ? &kEmptyKey : key.data();
  require(EVP_MAC_init(context, keyBytes, key.size(), nullptr), "keying an HMAC");
  for (ByteSpan piece : data) {
    require(EVP_MAC_update(context, piece.data(), piece.size()), "computing an HMAC");
  }
  Digest digest;
  size_t length = 0;
  require(EVP_MAC_final(context, digest.data(), &length, digest.size()), "finishing an HMAC");
  return digest;
}

ssl::Ptr<EVP_CIPHER_CTX> newCipher(const EVP_CIPHER* cipher, ByteSpan key, ByteSpan iv,
                                   bool encrypt) {
  ssl::Ptr<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new());
  EVP_CIPHER_CTX* raw = context.get();
  require(raw && EVP_CipherInit_ex2(raw, cipher, nullptr, nullptr, encrypt, nullptr) &&
              EVP_CIPHER_CTX_set_key_length(raw, static_cast<int>(key.size())) &&
              EVP_CipherInit_ex2(raw, nullptr, key.data(), iv.data(), encrypt, nullptr) &&
              EVP_CIPHER_CTX_set_padding(raw, 0),
          "keying a cipher");
  return context;
}

// With a null `out` the input is GCM's associated data.
void runCipher(EVP_CIPHER_CTX* context, ByteSpan in, uint8_t* out) {
  if (in.empty()) return;
  int written = 0;
  require(EVP_CipherUpdate(context, out, &written, in.data(), static_cast<int>(in.size())),
          "running a cipher");
}

bool finishCipher(EVP_CIPHER_CTX* context) {
  uint8_t nothing[EVP_MAX_BLOCK_LENGTH];
  int written = 0;
  return EVP_CipherFinal_ex(context, nothing, &written) == 1;
}

ssl::Ptr<BIGNUM> toNumber(ByteSpan bigEndian) {
  ssl::Ptr<BIGNUM> number(BN_bin2bn(bigEndian.data(), static_cast<int>(bigEndian.size()), nullptr));
  require(number != nullptr, "reading a number");
  return number;
}

}  // namespace

Digest128 md4(Pieces data) {
  return hash<Digest128>(algorithms().md4, data);
}
Digest128 md5(Pieces data) {
  return hash<Digest128>(algorithms().md5, data);
}
Digest160 sha1(Pieces data) {
  return hash<Digest160>(algorithms().sha1, data);
}
Digest256 sha256(Pieces data) {
  return hash<Digest256>(algorithms().sha256, data);
}

Digest128 hmacMd5(ByteSpan key, Pieces data) {
  thread_local const auto context = newHmac("MD5");
  return hmac<Digest128>(context.get(), key, data);
}

Digest160 hmacSha1(ByteSpan key, Pieces data) {
  thread_local const auto context = newHmac("SHA1");
  return hmac<Digest160>(context.get(), key, data);
}

void fillRandom(MutableByteSpan out) {
  require(RAND_bytes_ex(nullptr, out.data(), out.size(), 0) == 1, "drawing random bytes");
}

Bytes randomBytes(size_t count) {
  Bytes bytes(count);
  fillRandom(bytes);
  return bytes;
}

uint32_t randomU32() {
  std::array<uint8_t, 4> bytes;
  fillRandom(bytes);
  return std::bit_cast<uint32_t>(bytes);
}

bool constantTimeEqual(ByteSpan a, ByteSpan b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Rc4::Rc4(ByteSpan key) : context_(newCipher(algorithms().rc4, key, {}, true)) {}

void Rc4::apply(MutableByteSpan data) {
  runCipher(context_.get(), data, data.data());
}

TripleDesCbc::TripleDesCbc(Direction direction, std::span<const uint8_t, 24> key,
                           std::span<const uint8_t, 8> iv)
    : context_(newCipher(algorithms().tripleDes, key, iv, direction == Direction::Encrypt)) {}

bool TripleDesCbc::apply(MutableByteSpan data) {
  if (data.size() % kDesBlock != 0) return false;
  runCipher(context_.get(), data, data.data());
  return true;
}

void DES_encipher(std::span<const uint8_t, 8> key, std::span<uint8_t, 8> block) {
  runCipher(newCipher(algorithms().des, key, {}, true).get(), block, block.data());
}

Bytes aesGcmSeal(std::span<const uint8_t, 32> key, ByteSpan plain, ByteSpan associated) {
  Bytes sealed(kGcmNonce + plain.size() + kGcmTag);
  const std::span nonce = std::span(sealed).first(kGcmNonce);
  const std::span tag = std::span(sealed).last(kGcmTag);
  fillRandom(nonce);
  const auto context = newCipher(algorithms().aesGcm, key, nonce, true);
  runCipher(context.get(), associated, nullptr);
  runCipher(context.get(), plain, &sealed[kGcmNonce]);
  require(finishCipher(context.get()) &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, kGcmTag, tag.data()) > 0,
          "sealing");
  return sealed;
}

std::optional<Bytes> aesGcmOpen(std::span<const uint8_t, 32> key, ByteSpan sealed,
                                ByteSpan associated) {
  if (sealed.size() < kGcmNonce + kGcmTag) return std::nullopt;
  Bytes plain(sealed.size() - kGcmNonce - kGcmTag);
  const auto context = newCipher(algorithms().aesGcm, key, sealed.first(kGcmNonce), false);
  runCipher(context.get(), associated, nullptr);
  runCipher(context.get(), sealed.subspan(kGcmNonce, plain.size()), plain.data());
  auto* tag = const_cast<uint8_t*>(sealed.last(kGcmTag).data());
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, kGcmTag, tag) > 0, "opening");
  if (!finishCipher(context.get())) return std::nullopt;
  return plain;
}

std::optional<Bytes> rsaModExp(const RsaPublicKey& key, ByteSpan value) {
  const auto modulus = toNumber(key.modulus);
  const auto exponent = toNumber(key.exponent);
  const auto base = toNumber(value);
  const auto tooLong = [](const auto& number) {
    return static_cast<size_t>(BN_num_bytes(number.get())) > kMaxRsaBytes;
  };
  if (tooLong(modulus) || tooLong(exponent) || BN_cmp(base.get(), modulus.get()) >= 0) {
    return std::nullopt;
  }
  const ssl::Ptr<BN_CTX> scratch(BN_CTX_new());
  const ssl::Ptr<BIGNUM> power(BN_new());
  Bytes result(key.modulus.size());
  if (!scratch || !power ||
      !BN_mod_exp(power.get(), base.get(), exponent.get(), modulus.get(), scratch.get()) ||
      BN_bn2binpad(power.get(), result.data(), static_cast<int>(result.size())) < 0) {
    return std::nullopt;
  }
  return result;
}

}  // namespace zerb
