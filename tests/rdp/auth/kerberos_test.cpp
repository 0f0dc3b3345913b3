// The Kerberos mechanism against a real key distribution centre, with the system's libraries as the
// remote desktop server.
#include "rdp/auth/kerberos.h"

#include <gmock/gmock.h>
#include <krb5.h>

#include "der.h"
#include "rdp/auth/spnego.h"
#include "support/gss_acceptor.h"
#include "support/kdc.h"
#include "support/scripted_server.h"

namespace zerb::krb {
namespace {

using namespace std::string_literals;
using test::der;
using test::derFind;
using testing::HasSubstr;

// Takes the client through a user-to-user logon with a test centre, while the system's Kerberos
// library acts as the remote desktop server. UserToUserServer first gets its own ticket from the
// centre, offers it with tgtReply(), and then accepts the client's request with apReply(); tokens
// are reframed on the way in and out. KerberosTest points the client's locator at the centre. That
// locator outlives a single test, so the fixture clears it at the end, and the last test relies on
// starting without one.
const std::string kPassword = "pä€" + std::string(80, 'p');
const nla::Logon kLogon{"u", kPassword, "T.TEST", "pc.t.test"};
const std::string kKerberosOid = "\x06\x09\x2A\x86\x48\x86\xF7\x12\x01\x02\x02";
// One byte longer than the ordinary identifier, with a final 03 and hence the length 0A.
const std::string kUserToUserOid = "\x06\x0A\x2A\x86\x48\x86\xF7\x12\x01\x02\x02\x03";

void check(krb5_error_code code) {
  if (code != 0) throw std::runtime_error("Kerberos error " + std::to_string(code));
}

std::string text(const Bytes& bytes) {
  return std::string(asText(bytes));
}

// The library knows no user-to-user mechanism, but its tokens differ from the ordinary ones only in
// the identifier that frames them.
std::string reframe(const std::string& token, const std::string& from, const std::string& to) {
  // Taking off the outer 0x60 frame and building it anew corrects its length, as the two
  // identifiers differ by a byte.
  const std::string framed = derFind(token, {0x60});
  EXPECT_TRUE(framed.starts_with(from));
  return der(0x60, to + framed.substr(from.size()));
}
std::string fromClient(const std::string& token) {
  return reframe(token, kUserToUserOid, kKerberosOid);
}
std::string toClient(const std::string& token) {
  return reframe(token, kKerberosOid, kUserToUserOid);
}

// State 1 in field [0] says that the negotiation goes on; the mechanism's token is in field [2].
std::string negTokenResp(const std::string& token) {
  return der(0xA1, der(0x30, der(0xA0, der(0x0A, "\x01")) + der(0xA2, der(0x04, token))));
}

// A server that has logged on to the centre. A user-to-user ticket is sealed under the session key
// of that logon, so this key goes into the acceptor's key table.
class UserToUserServer {
 public:
  // Logs on to the centre with the service's long-term key and writes the session key of that
  // logon into a key table of its own, from which the acceptor is then made.
  explicit UserToUserServer(const test::Kdc& kdc) : config_("KRB5_CONFIG", kdc.configFile()) {
    check(krb5_init_context(&library_));
    krb5_keytab_entry entry{};
    krb5_keytab longTerm = nullptr;
    check(krb5_parse_name(library_, "TERMSRV/pc.t.test", &entry.principal));
    check(krb5_kt_resolve(library_, kdc.keytab().c_str(), &longTerm));
    check(krb5_get_init_creds_keytab(library_, &logon_, entry.principal, longTerm, 0, nullptr,
                                     nullptr));
    // A shallow copy: the key bytes still belong to logon_, which frees them in the destructor.
    // That is why only the principal of the entry is freed below.
    entry.key = logon_.keyblock;
    const std::string keytab = kdc.dir().file("session.keytab");
    check(krb5_kt_resolve(library_, keytab.c_str(), &keytab_));
    check(krb5_kt_add_entry(library_, keytab_, &entry));
    krb5_kt_close(library_, longTerm);
    krb5_free_principal(library_, entry.principal);
    // Comes last, when the new key table already holds the session key.
    gss.emplace(keytab);
  }

  ~UserToUserServer() {
    krb5_kt_close(library_, keytab_);
    krb5_free_cred_contents(library_, &logon_);
    krb5_free_context(library_);
  }

  // Offers the server's own ticket, so that the client can ask the centre for one sealed under its
  // session key. Another tokenId gives a reply that is right in all but its kind.
  std::string tgtReply(const std::string& tokenId = "\x04\x01") const {
    const std::string fields = der(0xA0, der(0x02, "\x05")) + der(0xA1, der(0x02, "\x11")) +
                               der(0xA2, std::string(logon_.ticket.data, logon_.ticket.length));
    return negTokenResp(der(0x60, kUserToUserOid + tokenId + der(0x30, fields)));
  }

  std::string apReply(const Bytes& token) {
    const std::string request = derFind(asText(token), {0xA1, 0x30, 0xA2, 0x04});
    // Behind the identifier come two bytes of token id and then the AP-REQ (0x6E), whose field [3]
    // is the ticket. It is kept because withAnotherTime() needs the session key inside it.
    ticket_ =
        derFind(derFind(request, {0x60}).substr(kUserToUserOid.size() + 2), {0x6E, 0x30, 0xA3});
    const std::optional<std::string> reply = gss->accept(fromClient(request));
    if (!reply) throw std::runtime_error(gss->error());
    return negTokenResp(toClient(*reply));
  }

  // The same reply, properly sealed, but for an authenticator of another millennium.
  std::string withAnotherTime(std::string reply) const {
    krb5_data encoded = dataOf(ticket_);
    krb5_ticket* ticket = nullptr;
    check(krb5_decode_ticket(&encoded, &ticket));
    // The key table opens the ticket, and the ticket holds the key that client and server share,
    // under which the reply's encrypted part is sealed.
    check(krb5_server_decrypt_ticket_keytab(library_, keytab_, ticket));
    const std::string inner = derFind(reply, {0xA1, 0x30, 0xA2, 0x04, 0x60});
    std::string cipher =
        derFind(inner.substr(kUserToUserOid.size() + 2), {0x6F, 0x30, 0xA2, 0x30, 0xA2, 0x04});
    std::string plain(cipher.size(), 0);
    krb5_enc_data sealed{.enctype = ENCTYPE_ARCFOUR_HMAC, .ciphertext = dataOf(cipher)};
    krb5_data opened = dataOf(plain);
    const krb5_keyblock* key = ticket->enc_part2->session;
    check(krb5_c_decrypt(library_, key, KRB5_KEYUSAGE_AP_REP_ENCPART, nullptr, &sealed, &opened));
    // 18 0F starts a time of 15 characters such as 20300101120000Z. Two bytes on is its first
    // digit, so the year 2030 becomes 1030 while the length stays the same.
    plain.at(plain.find("\x18\x0F") + 2) = '1';
    // Encrypts back into the buffer of cipher, so the new text takes the place of the old.
    check(krb5_c_encrypt(library_, key, KRB5_KEYUSAGE_AP_REP_ENCPART, nullptr, &opened, &sealed));
    krb5_free_ticket(library_, ticket);
    // The encrypted part is the last thing in the reply, so replacing the tail leaves every
    // enclosing length right.
    return reply.replace(reply.size() - cipher.size(), cipher.size(), cipher);
  }

  // Optional because the acceptor can be made only after the constructor has filled the key table.
  std::optional<test::GssAcceptor> gss;

 private:
  // A view, not a copy: the string must outlive it and keep its size. The cast is needed because
  // the library's structure has a mutable pointer, through which the results for plain and cipher
  // are written.
  static krb5_data dataOf(const std::string& bytes) {
    return {.length = unsigned(bytes.size()), .data = const_cast<char*>(bytes.data())};
  }

  // Set in the initialiser list, before the constructor's body calls krb5_init_context(), which
  // reads this variable.
  test::ScopedEnv config_;
  krb5_context library_ = nullptr;
  krb5_creds logon_{};
  krb5_keytab keytab_ = nullptr;
  std::string ticket_;
};

class KerberosTest : public testing::Test {
 protected:
  KerberosTest() { locateKdcAt(kdc_.port()); }
  ~KerberosTest() override { setKdcLocator({}); }

  static void locateKdcAt(uint16_t port) {
    setKdcLocator([port](const std::string& service) -> std::optional<KdcAddress> {
      // The domain T.TEST must be looked up in lower case under exactly this name; for another
      // name no centre is found.
      if (service != "_kerberos._tcp.t.test") return std::nullopt;
      return KdcAddress{"127.0.0.1", port};
    });
  }

  test::Kdc kdc_{{.password = kPassword, .service = "TERMSRV/pc.t.test"}};
};

TEST_F(KerberosTest, LogsOnUserToUserAndItsTokensPassTheSystemsChecks) {
  UserToUserServer server(kdc_);
  const std::unique_ptr<nla::Mechanism> client = nla::spnego_init(kLogon);
  const std::string first = text(client->next_msg());
  ASSERT_THAT(first, HasSubstr("pc.t.test")) << kdc_.log();
  EXPECT_THAT(kdc_.log(), HasSubstr("NEEDED_PREAUTH: u@T.TEST"));

  // A refused reply must not spoil the exchange: the right one is still accepted on the next line.
  EXPECT_FALSE(client->parse(asBytes(server.tgtReply("\x04\x02"))));
  ASSERT_TRUE(client->parse(asBytes(server.tgtReply())));
  const Bytes second = client->next_msg();
  ASSERT_FALSE(second.empty()) << kdc_.log();
  const std::string reply = server.apReply(second);
  EXPECT_EQ(server.gss->clientName(), "u@T.TEST");

  // Now that the client awaits the proof of the server, neither a second ticket offer nor a
  // well-sealed reply with the wrong time may pass, and the right reply must still work
  // afterwards.
  EXPECT_FALSE(client->parse(asBytes(server.tgtReply())));
  EXPECT_FALSE(client->parse(asBytes(server.withAnotherTime(reply))));
  ASSERT_TRUE(client->parse(asBytes(reply)));
  // Nothing can be encrypted until the client's last message, fetched below, has been made.
  EXPECT_TRUE(client->encrypt_msg(asBytes("early")).empty());

  // The client's last message signs the list of mechanisms from its first one, so the list is
  // taken out exactly as it was encoded.
  const std::string mechanisms = derFind(first, {0x60, 0xA0, 0x30, 0xA0});
  const std::string mic = derFind(text(client->next_msg()), {0xA1, 0x30, 0xA3, 0x04});
  EXPECT_TRUE(server.gss->verify(mechanisms, fromClient(mic))) << server.gss->error();
  ASSERT_TRUE(client->is_last_msg());

  for (const std::string& message : {"key"s, std::string(5000, 'x')}) {
    EXPECT_EQ(server.gss->unwrap(fromClient(text(client->encrypt_msg(asBytes(message))))), message);
    std::string wrapped = toClient(server.gss->wrap(message));
    EXPECT_EQ(client->decrypt_msg(asBytes(wrapped)), toBytes(asBytes(message)));
    // One flipped bit must make decryption fail. The second round of the loop then shows that the
    // session survives a refused message.
    wrapped.back() ^= 1;
    EXPECT_FALSE(client->decrypt_msg(asBytes(wrapped)));
  }
}

TEST_F(KerberosTest, TheCentresRefusalEndsTheAuthentication) {
  // The centre's codes: 24 for failed pre-authentication (wrong password), 6 for an unknown
  // client, 7 for an unknown service.
  const std::pair<nla::Logon, uint32_t> cases[] = {
      {{"u", kPassword + "x", "T.TEST", "pc.t.test"}, 24},
      {{"nobody", kPassword, "T.TEST", "pc.t.test"}, 6},
      {{"u", kPassword, "T.TEST", "other.t.test"}, 7},
  };
  for (const auto& [logon, code] : cases) {
    const auto client = krb_init(logon);
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->next_msg().empty());
    EXPECT_EQ(client->kdcError(), code);
  }
}

// A relay in front of the centre records its first logon reply and gives it again to the second
// logon. User and password are the same, but the reply carries the nonce of the first request.
TEST_F(KerberosTest, AReplayedReplyIsRefused) {
  constexpr char kAsReply = 0x6B;
  std::mutex mutex;
  std::string recorded;
  test::ScriptedServer replayer([&](test::Peer& client) {
    const std::string length = client.read(4);
    test::Peer kdc = test::Peer::connectTo(kdc_.port());
    // Over TCP each Kerberos message follows a four-byte big-endian length, which the relay passes
    // on with it.
    kdc.write(length + client.read(ByteReader(asBytes(length)).u32be()));
    const std::string reply = kdc.readToEnd();
    const std::lock_guard lock(mutex);
    // Byte 4 is the first after the length, the tag of the message. Other replies, such as the
    // demand for pre-authentication, pass through fresh.
    if (reply.at(4) == kAsReply && recorded.empty()) recorded = reply;
    client.write(reply.at(4) == kAsReply ? recorded : reply);
  });
  locateKdcAt(replayer.port());
  // The first logon gets its own reply and succeeds, so the failure of the second comes from the
  // replay and not from the relay.
  EXPECT_FALSE(krb_init(kLogon)->next_msg().empty());
  EXPECT_TRUE(krb_init(kLogon)->next_msg().empty());
}

TEST(Spnego, NtlmServesWheneverKerberosCannotStart) {
  const auto choosesNtlm = [](const nla::Logon& logon) {
    return text(nla::spnego_init(logon)->next_msg()).starts_with("NTLMSSP");
  };
  // No locator is set at this point, so there is no centre to be found.
  EXPECT_TRUE(choosesNtlm(kLogon));

  // A centre that can be found but hangs up at once. With it in place, the empty domain and the
  // numeric host must themselves lead to NTLM, whereas 10.0.0.a is a name, so Kerberos is kept
  // although the centre does not answer.
  const test::ScriptedServer kdc([](test::Peer&) {});
  setKdcLocator([&](const std::string&) { return KdcAddress{"127.0.0.1", kdc.port()}; });
  EXPECT_TRUE(choosesNtlm({"u", "p", "", "pc.t.test"}));
  EXPECT_TRUE(choosesNtlm({"u", "p", "T.TEST", "10.0.0.1"}));
  EXPECT_FALSE(choosesNtlm({"u", "p", "T.TEST", "10.0.0.a"}));
  setKdcLocator({});
}

}  // namespace
}  // namespace zerb::krb
