// Our messages and parsers against the published examples of a real client and server.
#include <gmock/gmock.h>

#include "desktop/connect_settings.h"
#include "desktop/error_log.h"
#include "rdp/capabilities.h"
#include "rdp/client_info.h"
#include "rdp/gcc.h"
#include "rdp/input.h"
#include "rdp/licensing.h"
#include "rdp/mcs.h"
#include "rdp/server_key.h"
#include "rdp/typed_block.h"
#include "rdp/x224.h"
#include "support/scripted_rdp.h"

namespace zerb::rdpcore {
namespace {

using test::hexBytes;
using test::rdpExample;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(Messages, ConnectionRequestAndFastPathInputEqualTheExamples) {
  rdp_pdu pdu;
  writeConnectionRequest(pdu, "eltons", 0);
  EXPECT_EQ(toHex(pdu.bytes()), toHex(rdpExample("client_x224_connection_request")));

  // A line break in the name would end the cookie line early, so the cookie is left out
  // altogether. What remains is 0x13 = 19 bytes: 4 of TPKT header, 7 of X.224 and 8 of negotiation
  // request.
  writeConnectionRequest(pdu, "a\r\nb", 3);
  EXPECT_EQ(toHex(pdu.bytes()), "030000130ee000000000000100080003000000") << "no broken cookie";

  const buffered_input move{kInputMouse, kMouseMove, 683, 367};
  writeFastPathInput(pdu, {&move, 1}, nullptr);
  // The example holds only the event. Before it come 04, a count of one shifted left by two, and
  // 09, the length of the whole frame: two header bytes and seven of event.
  EXPECT_EQ(toHex(pdu.bytes()), "0409" + toHex(rdpExample("client_fast_path_input_events")));
}

TEST(Messages, ConnectInitialEqualsTheExampleButForWhatWeDoNotOffer) {
  const ClientSettings settings{.clientName = "ELTONS-DEV2",
                                .desktopWidth = 1280,
                                .desktopHeight = 1024,
                                .offer = {.colorDepth = 24}};
  const std::vector<ChannelDefinition> channels{
      {"rdpdr", 0x80800000}, {"cliprdr", 0xC0A00000}, {"rdpsnd", 0xC0000000}};
  rdp_pdu pdu;
  mcs_write_connect_initial(pdu, writeConferenceRequest(settings, 0, channels));
  x224_packer(pdu);

  Bytes expected = rdpExample("client_mcs_connect_initial");
  // Offsets count from the start of the core block, its four-byte header included. The block is
  // 216 bytes long, so the next one starts at 132 + 216 = 348 and its flags, behind another such
  // header, at 352.
  constexpr size_t kCore = 132;
  expected[kCore + 142] |= 0x08;                       // we also take 32 bits
  std::fill_n(expected.begin() + kCore + 146, 64, 0);  // and have no product id
  expected[kCore + 216 + 4] = 0;                       // nor follow redirections
  EXPECT_EQ(toHex(pdu.bytes()), toHex(expected));
}

TEST(Messages, ConnectResponseGivesChannelsAndKeyAndNoPrefixOfItDoes) {
  const Bytes frame = rdpExample("server_mcs_connect_response");
  ByteReader in(frame);
  ASSERT_EQ(readX224Header(in), X224Type::Data);
  const ByteSpan response = readConnectResponse(in).value();
  const ServerData server = readConferenceResponse(response).value();

  EXPECT_EQ(server.encryptionMethod, EncryptionMethod::Rc4Bits128);
  EXPECT_EQ(server.ioChannelId, 1003);
  EXPECT_THAT(server.channelIds, ElementsAre(1004, 1005, 1006));
  EXPECT_EQ(server.serverRandom.size(), 32u);
  const RsaPublicKey key = readServerCertificate(server.certificate).value();
  EXPECT_THAT(toHex(key.modulus), testing::MatchesRegex("bc125626.{112}bafe81cb"));
  EXPECT_EQ(toHex(key.exponent), "00010001");

  EXPECT_FALSE(readConferenceResponse(response.first(response.size() - 1)));
  EXPECT_FALSE(readServerCertificate(ByteSpan(server.certificate).first(100)));
}

TEST(Messages, ClientInfoIsLaidOutAsTheExample) {
  ByteWriter out;
  writeClientInfo(out,
                  {.user = "eltons",
                   .domain = "NTDEV",
                   .performanceFlags = kPerfDisableWallpaper,
                   .soundMode = SoundMode::OnDevice},
                  "157.59.242.156");
  const Bytes example = rdpExample("client_info");
  // Byte 8 follows the code page and the option flags, which are not compared. From there, 10
  // bytes of lengths, 12 of domain, 14 of user, three empty texts of 2 each, 4 of address header
  // and 30 of address end at 8 + 76 = 84.
  const auto range = [](ByteSpan all, size_t from, size_t count) {
    return toHex(all.subspan(from, count));
  };
  // From the text lengths to the end of the address; and session id, performance flags and cookie.
  EXPECT_EQ(range(out.span(), 8, 76), range(example, 8, 76));
  EXPECT_EQ(toHex(out.span().last(10)), toHex(ByteSpan(example).last(10)));
  // The low byte of the folder's length, which is all of it below 256 bytes. The folder may differ
  // from the example's, so its size is taken off both totals.
  const size_t ourFolderSize = out.span()[84];
  EXPECT_EQ(out.size() - ourFolderSize, example.size() - example[84]);
}

// Maps the type of each capability set to the size of its body without the header, so that two
// messages can be compared by the sets they hold. The reader must stand at the share id.
std::map<uint16_t, size_t> capabilitySizes(ByteReader confirmActive) {
  confirmActive.skip(6);
  const size_t descriptorSize = confirmActive.u16le();
  const size_t combinedSize = confirmActive.u16le();
  confirmActive.skip(descriptorSize);
  // The combined size includes the four bytes of set count and padding, so it is compared before
  // they are read.
  EXPECT_EQ(combinedSize, confirmActive.remaining());
  const size_t count = confirmActive.u32le();
  std::map<uint16_t, size_t> sizes;
  while (!confirmActive.empty()) {
    const TypedBlock set = readTypedBlock(confirmActive);
    sizes[set.type] = set.body.remaining();
  }
  // A type sent twice would share one map entry, so duplicates are caught here too.
  EXPECT_EQ(sizes.size(), count);
  return sizes;
}

TEST(Messages, CapabilitiesAreReadAndAnsweredWithTheExamplesSets) {
  const Bytes demand = rdpExample("server_demand_active");
  const ServerCapabilities server = readDemandActive(ByteSpan(demand).subspan(6)).value();
  EXPECT_EQ(server.shareId, 0x103EAu);
  EXPECT_EQ(server.desktopWidth, 1280);
  EXPECT_EQ(server.desktopHeight, 1024);
  EXPECT_EQ(server.bitsPerPixel, 24);
  EXPECT_TRUE(server.fastPathInput && server.refreshRect);

  ByteWriter out;
  writeConfirmActive(out, {}, server);
  const Bytes example = rdpExample("client_confirm_active");
  auto expected = capabilitySizes(ByteSpan(example).subspan(6));
  expected.erase(21);  // the two optional drawing libraries
  expected.erase(22);
  expected[26] = 4;  // fragments, which are newer than the example
  EXPECT_EQ(capabilitySizes(out.span()), expected);
}

// The random is cut out of the example request so that ours can equal it, and the secret is a
// fixed 48 bytes so that what is derived from it is the same on each run.
Licensing exampleLicensing() {
  const Bytes request = rdpExample("client_new_licence_request");
  return Licensing({.user = "Administrator",
                    .machineName = "RODENT",
                    .random = toBytes(ByteSpan(request).subspan(12, 32)),
                    .premasterSecret = Bytes(48, 'p'),
                    .hardwareId = {}});
}

// The examples do not give their secret, so what depends on ours was worked out by a script.
TEST(Licensing, NewLicenceExchangeFollowsTheExample) {
  Licensing licensing = exampleLicensing();
  Bytes request = licensing.receive(rdpExample("server_licence_request"));
  const Bytes example = rdpExample("client_new_licence_request");
  ASSERT_EQ(request.size(), example.size());
  // The encrypted secret follows 12 bytes of headers and identifiers, 32 of random and a 4-byte
  // blob header. It cannot match the example, so its first 16 bytes are checked against a computed
  // value, and then all 256 are replaced by the example's to compare the rest whole.
  constexpr size_t kSecret = 48;
  EXPECT_EQ(toHex(ByteSpan(request).subspan(kSecret, 16)), "379550b1a605adf0efd28360f3722317");
  std::copy_n(example.begin() + kSecret, 256, request.begin() + kSecret);
  EXPECT_EQ(toHex(request), toHex(example));

  // The size 0x26 = 38 is 4 bytes of header, 4 of flags, a blob of 4 + 10 and a 16-byte checksum.
  // In the response, 0x42 = 66 is 4 + (4 + 18) + (4 + 20) + 16.
  const Bytes challenge =
      hexBytes("02032600 ffffffff 50f70a00 4a1cac3c9b1f2b1575a3 6a7b742f0bcbf0f924cd6d3873c1b286");
  const Bytes response = hexBytes(
      "15834200 01001200 1e1de93dcb1f751521a3155fc82f4d6eb7d5"
      "01001400 1e1ce838c81f7f1575a3505f9b2f196eb7d5f5a7 5d0156ec407225884347890e6363016b");
  EXPECT_EQ(toHex(licensing.receive(challenge)), toHex(response));
  EXPECT_EQ(licensing.state(), Licensing::State::Running);
  licensing.receive(hexBytes("03 03 0400"));
  EXPECT_EQ(licensing.state(), Licensing::State::Done);
}

TEST(Licensing, EndsOnAForgedChallengeOrARefusalButNotInTheGracePeriod) {
  const Bytes forged = rdpExample("server_platform_challenge");  // made with another secret
  // The two refusals carry the same error code, 6, and differ only in the state transition: 1
  // aborts, 2 lets the connection go on.
  const std::tuple<Bytes, Licensing::State, const char*> cases[] = {
      {forged, Licensing::State::Failed, "wrong signature"},
      {hexBytes("ff031000 06000000 01000000 04000000"), Licensing::State::Failed, "licence server"},
      {hexBytes("ff031000 06000000 02000000 04000000"), Licensing::State::Done, ""},
  };
  for (const auto& [message, state, words] : cases) {
    clearErrorLog();
    Licensing licensing = exampleLicensing();
    licensing.receive(rdpExample("server_licence_request"));
    EXPECT_TRUE(licensing.receive(message).empty());
    EXPECT_EQ(licensing.state(), state);
    EXPECT_THAT(gRDP_Err_String(), HasSubstr(words));
  }
}

// No server here chooses 56 bits or salts its checksums; the values were worked out by a script.
TEST(StandardSecurity, FiftySixBitKeysAndSaltedChecksums) {
  const auto security =
      StandardSecurity::create(EncryptionMethod::Rc4Bits56, Bytes(32, 'c'), Bytes(32, 's'));
  rdp_pdu pdu;
  pdu.pdu_init().text("up");
  security->seal(pdu);
  EXPECT_EQ(toHex(pdu.bytes()), "9ce55cbb52d86975e555");

  Bytes plain = hexBytes("7bdbd2274b175f50bd2622");
  Bytes salted = hexBytes("3586d9ab4ef538aa5e5912");
  // The order matters: RC4 continues its key stream from one message to the next, and "two" was
  // encrypted as the second.
  EXPECT_EQ(asText(security->open(plain, false).value()), "one");
  EXPECT_EQ(asText(security->open(salted, true).value()), "two");
}

TEST(FrameBuffer, GivesTheSameFramesHoweverTheStreamIsCut) {
  ByteWriter stream;
  for (int i = 0; i < 4; ++i) {
    // Each round adds three frames, one for each way to state a length: 0xFFFF in a TPKT header,
    // the single byte 05, and the two bytes 80 04, whose top bit marks the longer form. Four
    // rounds give 12 frames.
    stream.u16be(0x0300).u16be(0xFFFF).bytes(Bytes(0xFFFF - 4, uint8_t(i)));
    stream.bytes(hexBytes("00 05 030000  80 8004 07"));
  }
  for (const size_t step : {size_t{1}, size_t{4099}, stream.size()}) {
    FrameBuffer frames;
    ByteWriter joined;
    size_t count = 0;
    for (ByteReader in(stream.span()); !in.empty();) {
      const MutableByteSpan room = frames.room();
      const ByteSpan piece = in.bytes(std::min({step, room.size(), in.remaining()}));
      // Once the complete frames are taken out there must be room again, however long the
      // unfinished one is. With none, this loop would never end.
      ASSERT_FALSE(piece.empty());
      std::copy(piece.begin(), piece.end(), room.begin());
      frames.commit(piece.size());
      for (; const auto frame = frames.next(); ++count) joined.bytes(*frame);
    }
    EXPECT_EQ(count, 12u);
    EXPECT_TRUE(joined.take() == toBytes(stream.span()));
  }
}

TEST(ClientSettings, TheConnectionsOverridesBeatThePreferences) {
  gPerfWallPaper = gPerfWinDrag = gPerfHQFonts = true;
  gSoundQualityPref = kSoundAtServer;
  TestConnect = {
      .host = "[::1]:4000", .disableWindowDrag = 0, .disableThemes = 1, .trustName = "pc"};
  const ClientSettings settings = client_init();
  EXPECT_EQ(settings.server, (TlsPeer{"::1", 4000}));
  EXPECT_EQ(settings.destination, (TlsPeer{"pc", 3389}));
  // The connection's 0 keeps out 0x02 for window dragging and its 1 adds 0x08 for themes, while
  // the preferences still give 0x01 for wallpaper and 0x80 for smooth fonts: together 0x89.
  EXPECT_EQ(settings.performanceFlags, 0x89u);
  EXPECT_EQ(settings.soundMode, SoundMode::AtServer);

  TestConnect.audioMode = kAudioOff;
  EXPECT_EQ(client_init().soundMode, SoundMode::Off);
  TestConnect.audioMode = kAudioOnDevice;
  EXPECT_EQ(client_init().soundMode, SoundMode::OnDevice);
  // client_init() writes this preference as well as reading it: it was kSoundAtServer when the
  // test began.
  EXPECT_EQ(gSoundQualityPref, kSoundAutomatic);
}

}  // namespace
}  // namespace zerb::rdpcore
