#include "crypto/primitives.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "crypto/ber.h"
#include "crypto/certificate.h"
#include "support/certificates.h"
#include "support/process.h"

namespace zerb {
namespace {

Bytes hex(std::string_view digits) {
  return fromHex(digits).value();
}

TEST(Primitives, HashesMatchThePublishedValuesHoweverTheInputIsCut) {
  const ByteSpan a = asBytes("a");
  const ByteSpan bc = asBytes("bc");
  EXPECT_EQ(toHex(md4({a, bc})), "a448017aaf21d8525fc10ae87aa6729d");
  EXPECT_EQ(toHex(md5({a, {}, bc})), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(toHex(sha1({a, bc})), "a9993e364706816aba3e25717850c26c9cd0d89d");
  const ByteSpan text = asBytes("what do ya want for nothing?");
  EXPECT_EQ(toHex(hmacSha1(asBytes("Jefe"), {text})), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  EXPECT_EQ(toHex(hmacMd5(asBytes("Jefe"), {text})), "750c783e6ab0b503eaa86e310a5db738");
  // An empty key must not pick up the one before.
  EXPECT_EQ(toHex(hmacMd5({}, {})), "74e6f7298a9c2d168935f58c001bad88");
}

TEST(Primitives, CiphersRunOnFromCallToCall) {
  Bytes text = toBytes(asBytes("Plaintext"));
  Rc4 rc4(asBytes("Key"));
  rc4.apply(std::span(text).first(4));
  rc4.apply(std::span(text).subspan(4));
  EXPECT_EQ(toHex(text), "bbf316e8d940af0ad3");

  // Three equal keys make it the single DES of FIPS 81.
  const Bytes key = hex("0123456789abcdef 0123456789abcdef 0123456789abcdef");
  const Bytes iv = hex("1234567890abcdef");
  const auto run = [&](TripleDesCbc::Direction direction) {
    TripleDesCbc cipher(direction, std::span(key).first<24>(), std::span(iv).first<8>());
    EXPECT_FALSE(cipher.apply(std::span(text).first(5)));
    EXPECT_TRUE(cipher.apply(std::span(text).first(8)));
    EXPECT_TRUE(cipher.apply(std::span(text).subspan(8)));
  };
  text = toBytes(asBytes("Now is the time "));
  run(TripleDesCbc::Direction::Encrypt);
  EXPECT_EQ(toHex(text), "e5c7cdde872bf27c43e934008c389c0f");
  run(TripleDesCbc::Direction::Decrypt);
  DES_encipher(std::span(key).first<8>(), std::span(text).first<8>());
  EXPECT_EQ(toHex(std::span(text).first(8)), "3fa40e8a984d4815");
}

TEST(Primitives, ASealedBoxOpensOnlyUnchanged) {
  const Digest256 key = sha256({asBytes("key")});
  const Bytes sealed = aesGcmSeal(key, asBytes("secret"), asBytes("label"));
  EXPECT_NE(sealed, aesGcmSeal(key, asBytes("secret"), asBytes("label")));
  EXPECT_EQ(aesGcmOpen(key, sealed, asBytes("label")), toBytes(asBytes("secret")));
  EXPECT_FALSE(aesGcmOpen(key, sealed, asBytes("other")));
  for (size_t i = 0; i < sealed.size(); ++i) {
    Bytes changed = sealed;
    changed[i] ^= 1;
    EXPECT_FALSE(aesGcmOpen(key, changed, asBytes("label")));
    EXPECT_FALSE(aesGcmOpen(key, std::span(sealed).first(i), asBytes("label")));
  }
}

TEST(Primitives, RawRsaUnderACertificatesKeyIsUndoneByItsPrivateKey) {
  const test::Certificate certificate = test::testAuthority().issue({.rsaBits = 2048});
  const test::TempDir dir;
  test::run({{"openssl", "x509", "-in", certificate.certFile, "-outform", "DER", "-out",
              dir.file("der")}});
  const auto key = certificateRsaKey(asBytes(test::readFile(dir.file("der"))));
  ASSERT_TRUE(key);
  const auto cipher = rsaModExp(*key, asBytes("secret"));
  ASSERT_TRUE(cipher);
  test::run({{"openssl", "pkeyutl", "-decrypt", "-inkey", certificate.keyFile, "-pkeyopt",
              "rsa_padding_mode:none", "-in", dir.write("cipher", asText(*cipher)), "-out",
              dir.file("plain")}});
  EXPECT_EQ(test::readFile(dir.file("plain")), std::string(250, '\0') + "secret");

  EXPECT_FALSE(rsaModExp(*key, key->modulus));
  EXPECT_FALSE(rsaModExp({.modulus = {0}, .exponent = {3}}, {}));
  EXPECT_FALSE(certificateRsaKey(asBytes("no certificate")));
}

TEST(Ber, WritesTheShortestFormsAndReadsThemBack) {
  const std::pair<size_t, const char*> lengths[] = {
      {127, "7f657f"}, {128, "7f658180"}, {256, "7f65820100"}, {65536, "7f6583010000"}};
  for (const auto& [length, header] : lengths) {
    const Bytes encoded = ber::element(ber::application(101), {Bytes(length)});
    EXPECT_EQ(toHex(std::span(encoded).first(encoded.size() - length)), header);
    ByteReader in(encoded);
    EXPECT_EQ(ber::readBytes(in, ber::application(101)).size(), length);
  }
  const std::pair<uint32_t, const char*> numbers[] = {
      {0, "020100"}, {127, "02017f"}, {128, "02020080"}, {0xC000006D, "020500c000006d"}};
  for (const auto& [value, expected] : numbers) {
    const Bytes encoded = ber::integer(value);
    EXPECT_EQ(toHex(encoded), expected);
    ByteReader in(encoded);
    EXPECT_EQ(ber::readInteger(in), value);
  }
}

TEST(Ber, RefusesWhatDoesNotFit) {
  for (const char* bad : {"", "02", "0200", "0202 01", "0280 01 0000", "0285 0000000001 01",
                          "0284 ffffffff 01", "0206 010203040506", "0401 01"}) {
    const Bytes encoded = hex(bad);
    ByteReader in(encoded);
    ber::readInteger(in);
    EXPECT_FALSE(in.ok()) << bad;
  }
  const Bytes fields = hex("a003020101 a203020107");
  EXPECT_EQ(toHex(ber::findField(fields, 2).rest()), "020107");
  EXPECT_FALSE(ber::findField(fields, 1).ok());
}

}  // namespace
}  // namespace zerb
