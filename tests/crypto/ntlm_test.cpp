#include "crypto/ntlm.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "support/gss_acceptor.h"

namespace zerb {
namespace {

using testing::HasSubstr;

constexpr uint32_t kKeyExchange = 0x40000000;
constexpr uint32_t kVersion = 0x02000000;
constexpr size_t kLmField = 12;
constexpr size_t kNtField = 20;
constexpr size_t kDomainField = 28;
constexpr size_t kSessionKeyField = 52;

// The example of MS-NLMP 4.2.4.
const Bytes kChallenge = *fromHex(
    "4e544c4d53535000020000000c000c003800000033828ae20123456789abcdef000000000000000024002400440000"
    "00"
    "060070170000000f53006500720076006500720002000c0044006f006d00610069006e0001000c0053006500720076"
    "00"
    "6500720000000000");

NtlmContext exampleClient() {
  return NtlmContext({"User", "Password", "Domain"}, [](MutableByteSpan nonce) {
    std::ranges::fill(nonce, nonce.size() == 8 ? 0xAA : 0x55);
  });
}

Bytes challengeWith(std::string_view targetInfo, uint32_t flags = 0xE28A8233) {
  const Bytes pairs = *fromHex(targetInfo);
  const auto size = static_cast<uint16_t>(pairs.size());
  ByteWriter out;
  out.bytes(std::span(kChallenge).first(12)).zeros(8).u32le(flags).text("01234567").zeros(8);
  return out.u16le(size).u16le(size).u32le(48).bytes(pairs).take();
}

Bytes authenticate(const Bytes& challenge, uint32_t flags) {
  NtlmContext client = exampleClient();
  client.ntlm_g_negotiate(flags);
  EXPECT_TRUE(client.ntlm_parse(challenge));
  return client.ntlm_g_authen(flags);
}

std::string payload(ByteReader message, size_t field) {
  return toHex(message.at(message.at(field + 4, 4).u32le(), message.at(field, 2).u16le()).rest());
}

TEST(Ntlm, MatchesThePublishedExample) {
  EXPECT_EQ(toHex(NTOWFv2("Password", "User", "Domain")), "0c868a403bfd7a93a3001ef22ef02e3f");
  NtlmContext client = exampleClient();
  EXPECT_EQ(toHex(client.ntlm_next_msg()),
            "4e544c4d5353500001000000b78208e2000000000000000000000000000000000601b01d0000000f");
  ASSERT_TRUE(client.ntlm_parse(kChallenge));
  EXPECT_TRUE(client.ntlm_encrypt_msg(asBytes("early")).empty());
  EXPECT_EQ(payload(client.ntlm_next_msg(), kLmField), std::string(48, '0'));
  EXPECT_EQ(toHex(client.ntlm_encrypt_msg(toUtf16le("Plaintext"))),
            "010000007fb38ec5c55d49760000000054e50165bf1936dc996020c1811b0f06fb5f");
}

TEST(Ntlm, TheCaseOfAUserNameDoesNotMatterInAnyScript) {
  EXPECT_EQ(NTOWFv2("p", "jürgen-иван", "d"), NTOWFv2("p", "JÜRGEN-ИВАН", "d"));
  EXPECT_EQ(toHex(NTOWFv2("p", "jürgen", "")), "b12ba0345d5f520bf3d7f0affcd24551");
  EXPECT_NE(NTOWFv2("p", "user", "d"), NTOWFv2("p", "user", "D"));
}

TEST(Ntlm, TheResponseRepeatsTheServersPairsAndAnnouncesTheMicOnce) {
  const std::string stamp = "070008001122334455667788";
  const std::string head = "01010000000000001122334455667788aaaaaaaaaaaaaaaa00000000";
  const std::string tail(24, '0');
  const std::string micPresent = "0600040002000000";
  const auto blob = [](const std::string& pairs, uint32_t flags) {
    return payload(authenticate(challengeWith(pairs + "00000000"), flags), kNtField).substr(32);
  };
  constexpr uint32_t kFlags = NtlmContext::kAuthenticateFlags;
  EXPECT_EQ(blob(stamp, kFlags), head + stamp + micPresent + tail);
  EXPECT_EQ(blob("0600040001000000" + stamp, kFlags), head + micPresent + stamp + tail);
  EXPECT_EQ(blob(stamp, kFlags & ~kVersion), head + stamp + tail);

  const Bytes bare = authenticate(challengeWith("", kFlags & ~kKeyExchange), kFlags & ~kVersion);
  EXPECT_EQ(ByteReader(bare).at(kDomainField + 4, 4).u32le(), 64u);
  EXPECT_EQ(payload(bare, kSessionKeyField), "");
}

TEST(Ntlm, RefusesAChallengeThatIsMalformedOrNotDue) {
  NtlmContext client = exampleClient();
  EXPECT_FALSE(client.ntlm_parse(kChallenge));
  const Bytes negotiate = client.ntlm_next_msg();
  EXPECT_FALSE(client.ntlm_parse(negotiate));
  for (size_t size = 0; size < kChallenge.size(); ++size) {
    EXPECT_FALSE(client.ntlm_parse(std::span(kChallenge).first(size))) << size;
  }
  EXPECT_FALSE(client.ntlm_parse(challengeWith("0200ffff41")));
  EXPECT_FALSE(client.ntlm_parse(challengeWith("070002000102 00000000")));
  EXPECT_TRUE(client.ntlm_parse(kChallenge));
  EXPECT_FALSE(client.ntlm_parse(kChallenge));
}

TEST(Ntlm, AnIndependentServerChecksTheLogonAndBothDirectionsOfSealing) {
  const std::string domain(60, 'D');
  const std::string user = std::string(70, 'u');
  const std::string password = "pä€" + std::string(100, 'p') + "end";
  const test::NtlmAccount account(domain, user, password);
  const auto logOn = [](NtlmContext& client, test::GssAcceptor& server) {
    const auto challenge = server.accept(asText(client.ntlm_next_msg()));
    return challenge && client.ntlm_parse(asBytes(*challenge)) &&
           server.accept(asText(client.ntlm_next_msg()));
  };

  NtlmContext almost({user, password.substr(0, password.size() - 1), domain});
  test::GssAcceptor refusing;
  EXPECT_FALSE(logOn(almost, refusing));

  NtlmContext client({user, password, domain});
  test::GssAcceptor server;
  ASSERT_TRUE(logOn(client, server)) << server.error();
  EXPECT_THAT(server.clientName(), HasSubstr(user));
  for (const std::string text : {"first", "second"}) {
    EXPECT_EQ(server.unwrap(asText(client.ntlm_encrypt_msg(asBytes(text)))), text);
    EXPECT_EQ(client.ntlm_decrypt_msg(asBytes(server.wrap(text))), toBytes(asBytes(text)));
  }
  std::string forged = server.wrap("third");
  forged[5] ^= 1;
  EXPECT_FALSE(client.ntlm_decrypt_msg(asBytes(forged)));
}

}  // namespace
}  // namespace zerb
