// What CredSSP makes of a fatal TLS alert. OpenSSL has no call that sends one, so the scripted
// server seals the record itself, under the traffic secret from the key log.
#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>

#include "der.h"
#include "rdp/auth/credssp.h"
#include "support/certificates.h"
#include "support/scripted_server.h"

namespace zerb::nla {
namespace {

// Filled by noteSecret during the handshake and read by expand() afterwards, both on the thread
// that runs answerWithAlert.
thread_local Bytes tTrafficSecret;

// A key log line holds a label, the client's random value and the secret in hex, parted by spaces,
// so the secret is what follows the last space. Lines for other secrets, such as those of the
// handshake, are passed over.
void noteSecret(const SSL*, const char* logged) {
  const std::string_view line = logged;
  if (!line.starts_with("SERVER_TRAFFIC_SECRET_0")) return;
  tTrafficSecret = *fromHex(line.substr(line.rfind(' ') + 1));
}

// HKDF-Expand-Label of RFC 8446, for no more than one block.
Bytes expand(const std::string& label, uint16_t size) {
  const std::string fullLabel = "tls13 " + label;
  // For "iv" and 12 this gives 00 0C, 08, "tls13 iv", 00 for the empty context and 01 as the block
  // counter. One HMAC-SHA256 yields 32 bytes, which is the most that can be asked for.
  ByteWriter info;
  info.u16be(size).u8(uint8_t(fullLabel.size())).text(fullLabel).u8(0).u8(1);
  Bytes block(EVP_MAX_MD_SIZE);
  HMAC(EVP_sha256(), tTrafficSecret.data(), int(tTrafficSecret.size()), info.span().data(),
       info.size(), block.data(), nullptr);
  block.resize(size);
  return block;
}

// `recordNumber` counts from the end of the handshake.
std::string fatalAlertRecord(uint8_t alert, uint8_t recordNumber) {
  Bytes nonce = expand("iv", 12);
  // TLS 1.3 combines the record number with the end of the IV by XOR; for numbers below 256 that
  // touches only the last byte.
  nonce.back() ^= recordNumber;
  // Outwardly the record is application data of 19 bytes: the three below and the tag. The real
  // type, 21 for an alert, is the last encrypted byte, after the level 2 for fatal.
  const uint8_t header[] = {23, 3, 3, 0, 3 + 16};
  uint8_t body[] = {2, alert, 21};
  uint8_t tag[16];
  int size = 0;
  EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
  EVP_EncryptInit(cipher, EVP_aes_128_gcm(), expand("key", 16).data(), nonce.data());
  // Without an output buffer the header is only authenticated, not encrypted. It has to go in
  // before the body.
  EVP_EncryptUpdate(cipher, nullptr, &size, header, sizeof header);
  EVP_EncryptUpdate(cipher, body, &size, body, sizeof body);
  // GCM has no bytes left to write here, but the tag can be fetched only after this call.
  EVP_EncryptFinal(cipher, tag, &size);
  EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_AEAD_GET_TAG, sizeof tag, tag);
  EVP_CIPHER_CTX_free(cipher);
  return std::string(asText(ByteWriter().bytes(header).bytes(body).bytes(tag).span()));
}

// The smallest answer that carries an NTLM challenge: a 48-byte message of type 2, wrapped in the
// nested DER fields of a CredSSP request.
std::string challengeRequest() {
  using test::der;
  ByteWriter challenge;
  challenge.text("NTLMSSP").u8(0).u32le(2).zeros(8).u32le(0xE28A8235).text("01234567").zeros(16);
  const std::string token = der(0xA0, der(0x04, std::string(asText(challenge.span()))));
  return der(0x30, der(0xA1, der(0x30, der(0x30, token))));
}

struct AlertCase {
  uint8_t alert;
  bool answersTheLogon;  // Otherwise the first request.
  CredsspResult::Outcome outcome;
};

void answerWithAlert(test::Peer& peer, const test::Certificate& certificate, AlertCase how) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate_chain_file(context, certificate.certFile.c_str());
  SSL_CTX_use_PrivateKey_file(context, certificate.keyFile.c_str(), SSL_FILETYPE_PEM);
  // fatalAlertRecord is written for this suite alone: AES-128-GCM with SHA-256.
  SSL_CTX_set_ciphersuites(context, "TLS_AES_128_GCM_SHA256");
  // Session tickets would be records of their own after the handshake and would shift the record
  // number.
  SSL_CTX_set_num_tickets(context, 0);
  SSL_CTX_set_keylog_callback(context, noteSecret);
  SSL* ssl = SSL_new(context);
  SSL_set_fd(ssl, peer.fd());
  char request[4096];
  if (SSL_accept(ssl) == 1 && SSL_read(ssl, request, sizeof request) > 0) {
    if (how.answersTheLogon) {
      const std::string challenge = challengeRequest();
      SSL_write(ssl, challenge.data(), int(challenge.size()));
      SSL_read(ssl, request, sizeof request);
    }
    // Goes straight to the socket, past OpenSSL. The flag serves as the record number: 0 if
    // nothing was sent since the handshake, 1 if the challenge took 0. With a wrong number the
    // client could not decrypt the alert.
    peer.write(fatalAlertRecord(how.alert, how.answersTheLogon));
  }
  SSL_free(ssl);
  SSL_CTX_free(context);
}

TEST(CredsspAlert, AccessDeniedOrAnInternalErrorAtTheLogonIsARefusalAndNoneDropsCredssp) {
  using Outcome = CredsspResult::Outcome;
  const test::TrustedAuthority trusted;
  const test::Certificate certificate = test::testAuthority().issue();
  // The moment matters as well as the code: 80 is a failure at the first request but a refusal
  // after the logon. 49 is a refusal even at the first request, and 40 stays a failure even after
  // the logon.
  const AlertCase cases[] = {{49, false, Outcome::Refused},
                             {80, false, Outcome::Failed},
                             {80, true, Outcome::Refused},
                             {40, true, Outcome::Failed}};
  for (const auto& expected : cases) {
    const test::ScriptedServer server(
        [&](test::Peer& peer) { answerWithAlert(peer, certificate, expected); });
    const SslConnection tls = MOCANA_SSL_CONNECTION({.peer = {"localhost", server.port()}}, 30s);
    ASSERT_TRUE(tls.outcome);
    EXPECT_EQ(credssp_authenticate(*tls.socket, {"user", "secret"}).outcome, expected.outcome);
    EXPECT_EQ(tls.socket->fatalAlert(), expected.alert);
  }
}

}  // namespace
}  // namespace zerb::nla
