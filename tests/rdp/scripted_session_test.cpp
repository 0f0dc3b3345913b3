// Whole sessions against a server that plays the published example messages.
#include <gmock/gmock.h>

#include <future>

#include "desktop/connection_flags.h"
#include "desktop/credential_hand_over.h"
#include "desktop/error_log.h"
#include "desktop/input_ring.h"
#include "support/ports.h"
#include "support/rdp_client.h"
#include "support/scripted_rdp.h"
#include "support/wait.h"

namespace zerb::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

constexpr uint8_t kErrorInfo = 0x2F;
constexpr uint16_t kRed = 0x7C00;
// The MCS disconnect message in a nine-byte frame. The client sends it as its goodbye, and a
// server can send it to end the session.
const Bytes kUltimatum = hexBytes("0300000902f0802180");

// Runs `script` on the first connection, and stays silent afterwards until the client leaves.
class OneSession {
 public:
  // The handler runs beside the test. `rest_` is complete before `closed_` is set, so whoever has
  // seen `closed_` may read it; in the same way `played_` covers what the script itself wrote.
  explicit OneSession(std::function<void(ScriptedRdp&)> script)
      : server_([this, script](Peer& peer) {
          ScriptedRdp rdp(peer);
          script(rdp);
          played_ = true;
          rest_ = peer.readToEnd();
          closed_ = true;
        }) {}

  connect_settings settings() const { return rdpSettings(server_.port()); }
  bool waitUntilPlayed() const {
    return waitUntil([&] { return played_.load(); });
  }
  void hangUp() { server_.hangUpAll(); }
  std::string hexOfTheRest() const {
    return waitUntil([&] { return closed_.load(); }) ? toHex(asBytes(rest_)) : "still open";
  }

 private:
  std::atomic<bool> played_ = false;
  std::atomic<bool> closed_ = false;
  std::string rest_;
  // Declared last, so that it is built after the members its handler uses and destroyed before
  // them.
  ScriptedServer server_;
};

// One raw red pixel, in a bitmap update.
Bytes redPixelAt(uint16_t x, uint16_t y) {
  ByteWriter out;
  // Update type 1 and a count of 1, then the corners. Right and bottom are inclusive, so for one
  // pixel they equal left and top. Next come width, height, 0x18 = 24 bits, no flags and 4 bytes
  // of data: blue, green, red and one of padding.
  out.u16le(1).u16le(1).u16le(x).u16le(y).u16le(x).u16le(y);
  return out.bytes(hexBytes("0100 0100 1800 0000 0400 0000ff00")).take();
}

bool waitForPixel(RdpClient& client, int x, int y, uint16_t color) {
  return waitUntil([&] {
    const auto pixels = client.surface().lock();
    // The size is checked first because the surface may not have grown to the new desktop yet.
    return x < pixels.width() && y < pixels.height() && pixels.row(y)[size_t(x)] == color;
  });
}

TEST(ScriptedSession, SkipsWhatItDoesNotKnowJoinsFragmentsAndSaysGoodbye) {
  OneSession server([](ScriptedRdp& rdp) {
    rdp.runAllSteps();
    rdp.sendShareData(0x26, Bytes(580));                      // logon information
    rdp.sendShareData(0x1B, hexBytes("0300 0000 05000500"));  // pointer position
    rdp.sendShareData(kErrorInfo, Bytes(4));                  // no error
    rdp.sendFastPath(0x0B, Bytes(300));                       // pointer shape
    rdp.sendFastPath(0x03, {});                               // synchronize
    const Bytes update = redPixelAt(7, 9);
    // The high bits of the first byte mark the piece: 0x21 first, 0x31 next, 0x11 last. The 26
    // bytes are cut at 5, inside the left edge, and at 11, inside the bottom edge, so no piece can
    // be read by itself.
    rdp.sendFastPath(0x21, ByteSpan(update).first(5));
    rdp.sendFastPath(0x31, ByteSpan(update).subspan(5, 6));
    rdp.sendFastPath(0x11, ByteSpan(update).subspan(11));
  });
  RdpClient client(server.settings());
  ASSERT_TRUE(client.waitForPicture()) << gRDP_Err_String();
  EXPECT_TRUE(waitForPixel(client, 7, 9, kRed));

  EXPECT_EQ(client.disconnect(), kRdpEnded);
  EXPECT_EQ(gRDP_Err_String(), "");
  EXPECT_THAT(server.hexOfTheRest(), EndsWith(toHex(kUltimatum)));
}

TEST(ScriptedSession, HoldsInputBackWhileReactivatingAndRefreshesAtTheNewSize) {
  std::vector<std::string> received;
  OneSession server([&](ScriptedRdp& rdp) {
    rdp.runAllSteps();
    // Deactivates the session: 13 bytes, as the first field says. Until activate() below, the
    // client may not send input.
    rdp.sendPacket(hexBytes("0d00 1600 ea03 ea030100 0100 00"));
    // The pixel shows that the deactivation before it has been read.
    rdp.sendShareData(0x02, redPixelAt(0, 0));
    // Continues once the wheel turn sits in the ring, so that it is really held over the
    // reactivation.
    std::ignore = waitUntil([] { return bufferedInputs.room() < InputRing::kCapacity; });
    rdp.activate(800, 600);
    received.push_back(toHex(rdp.readFrame()));
    // Set only after the new activation, so the rectangle requested must be that of the new size.
    gRequestRDPToRefreshFlag = true;
    received.push_back(toHex(rdp.readPacket()));
    rdp.sendShareData(0x02, redPixelAt(799, 599));
  });
  RdpClient client(server.settings());
  ASSERT_TRUE(waitForPixel(client, 0, 0, kRed));
  client.send(kInputWheel, 0, kWheelDown);

  ASSERT_TRUE(server.waitUntilPlayed());
  EXPECT_TRUE(waitForPixel(client, 799, 599, kRed));
  // The wheel turn comes first: one event, nine bytes, flags 0x0388 at (0, 0). The refresh asks
  // for one area from (0, 0) to 0x031F = 799 and 0x0257 = 599, both inclusive.
  EXPECT_THAT(received,
              ElementsAre("040920880300000000", EndsWith("2100000001000000000000001f035702")));
  // The client clears the flag when it has taken up the request.
  EXPECT_FALSE(gRequestRDPToRefreshFlag);
}

TEST(ScriptedSession, TakesALicenceRequestOrNoLicensingAtAll) {
  for (const bool asksForLicence : {true, false}) {
    std::string answer;
    OneSession server([&](ScriptedRdp& rdp) {
      rdp.negotiate();
      rdp.exchangeSettings();
      rdp.joinChannels();
      if (asksForLicence) {
        // 0x80 is the security header's flag for a licensing packet. The client's answer carries
        // it too, followed by 0x13, the type of a new licence request.
        rdp.sendPacket(ByteWriter().u32le(0x80).bytes(rdpExample("server_licence_request")).span());
        answer = toHex(rdp.readPacket());
        rdp.license();
      }
      rdp.activate();
      rdp.sendShareData(0x02, redPixelAt(0, 0));
    });
    RdpClient client(server.settings());
    ASSERT_TRUE(client.waitForPicture() && server.waitUntilPlayed()) << gRDP_Err_String();
    EXPECT_EQ(answer.substr(0, 12), asksForLicence ? "800000001383" : "");
  }
}

TEST(ScriptedSession, EndsWithTheRightResultAndWords) {
  struct Ending {
    std::function<void(ScriptedRdp&)> act;
    int result;
    // A regular expression, so the dot in "protocol error .code" stands for the bracket.
    const char* words;
  };
  const auto reason = [](const char* code) {
    return [code](ScriptedRdp& rdp) { rdp.sendShareData(kErrorInfo, hexBytes(code)); };
  };
  const auto sends = [](const char* hex) {
    return [hex](ScriptedRdp& rdp) { rdp.write(hexBytes(hex)); };
  };
  // The broken messages each fail at a different layer: a frame that announces 0xFFFF bytes but
  // brings 7, an unreadable header, an unknown order 0x1F, a last fragment (0x11) without a first,
  // and compression flags 0x27 whose type, 7, does not exist.
  const Ending endings[] = {
      {[](ScriptedRdp& rdp) { rdp.write(kUltimatum); }, kRdpEnded, "^$"},
      {reason("05000000"), kRdpEnded, "^Another connection took over the session.\n$"},
      {reason("e7100000"), kRdpEnded, "protocol error .code 0x10E7"},
      {sends("0300ffff02f080"), kRdpConnectionFailed, "closed the connection"},
      {sends("ffffffff"), kRdpConnectionFailed, "a message that could not be read"},
      {sends("0009 00 0400 0100 091f"), kRdpConnectionFailed, "a drawing order"},
      {sends("0006 11 0100 00"), kRdpConnectionFailed, "a screen update"},
      {sends("0007 81 27 0100 00"), kRdpConnectionFailed, "compressed data"},
      {[](ScriptedRdp& rdp) { rdp.activate(9000, 9000); }, kRdpConnectionFailed, "9000 x 9000"},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.words);
    ScriptedServer server([&](Peer& peer) {
      ScriptedRdp rdp(peer);
      rdp.runAllSteps();
      ending.act(rdp);
    });
    RdpClient client(rdpSettings(server.port()));
    EXPECT_EQ(client.result(), ending.result);
    EXPECT_THAT(gRDP_Err_String(), testing::ContainsRegex(ending.words));
  }
}

enum class Interruption { UserDisconnects, ServerHangsUp, ServerStaysSilent };

void interruptAfterSteps(size_t stepCount, Interruption interruption) {
  SCOPED_TRACE("after " + std::to_string(stepCount) + " steps");
  TestClock clock;
  OneSession server([&](ScriptedRdp& rdp) {
    if (stepCount > 0) rdp.negotiate();
    if (stepCount > 1) rdp.exchangeSettings();
    if (stepCount > 2) rdp.joinChannels();
    if (stepCount > 3) rdp.license();
  });
  RdpClient client(server.settings());
  ASSERT_TRUE(server.waitUntilPlayed());
  // With no steps to play, the script is over as soon as the connection is accepted, which may be
  // before the client has set its flag.
  ASSERT_TRUE(waitUntil([] { return gSocketOpenFlag.load(); }));

  if (interruption == Interruption::UserDisconnects) {
    EXPECT_EQ(client.disconnect(), kRdpEnded);
    EXPECT_EQ(gRDP_Err_String(), "");
    return;
  }
  // In the silent case the loop below moves the test clock on by 10 s for every 10 ms of real
  // waiting. It repeats because a single jump could come before the client has started to wait.
  const bool silent = interruption == Interruption::ServerStaysSilent;
  if (!silent) server.hangUp();
  while (silent && !waitUntil([&] { return client.hasEnded(); }, 10ms)) clock.advance(10s);
  EXPECT_EQ(client.result(), kRdpConnectionFailed);
  EXPECT_THAT(gRDP_Err_String(), HasSubstr(silent ? "did not answer" : "closed the connection"));
}

TEST(ScriptedSession, EveryStepOfConnectingCanBeInterrupted) {
  using enum Interruption;
  for (size_t stepCount = 0; stepCount <= 4; ++stepCount) {
    for (const auto interruption : {UserDisconnects, ServerHangsUp, ServerStaysSilent}) {
      interruptAfterSteps(stepCount, interruption);
    }
  }
}

TEST(ScriptedSession, SaysWhyItCannotEvenBegin) {
  ScriptedServer webServer([](Peer& peer) {
    peer.write("HTTP/1.1 400 Bad Request\r\n\r\n");
    // Keeps the connection open, so the client has to judge by the bytes it received and not by a
    // hang-up.
    peer.readToEnd();
  });
  connect_settings longPassword = rdpSettings(webServer.port());
  longPassword.password.assign(256, 'x');
  const std::pair<connect_settings, const char*> cases[] = {
      {rdpSettings(freePort()), "refused"},
      {rdpSettings(webServer.port()), "not a remote desktop server"},
      {longPassword, "password is too long"},
  };
  for (const auto& [settings, words] : cases) {
    RdpClient client(settings);
    EXPECT_EQ(client.result(), kRdpConnectionFailed);
    EXPECT_THAT(gRDP_Err_String(), HasSubstr(words));
    EXPECT_FALSE(gSocketOpenFlag);
  }
}

// Answers every connection request with the same negotiation failure.
class RefusingServer {
 public:
  explicit RefusingServer(uint8_t failure)
      : server_([this, failure](Peer& peer) {
          ScriptedRdp rdp(peer);
          // Kept before the refusal is written, so a client that has read its refusal finds its
          // request already listed.
          requests_.push_back(toHex(rdp.readFrame()));
          rdp.write(ByteWriter()
                        .bytes(hexBytes("030000130ed00000123400 03000800"))
                        .u32le(failure)
                        .span());
        }) {}

  connect_settings settings() const { return rdpSettings(server_.port()); }
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  std::vector<std::string> requests_;
  ScriptedServer server_;
};

TEST(Negotiation, TriesOnceMoreWithWhatTheServerAsksFor) {
  // The first offer is 1, TLS alone. Failure 5 demands CredSSP and is met with 3, TLS and CredSSP;
  // failure 2 forbids TLS and is met with 0. The server refuses again, and exactly two requests
  // show that there is no third try.
  for (const auto& [failure, secondOffer] : {std::pair{5, "03000000"}, {2, "00000000"}}) {
    RefusingServer server{uint8_t(failure)};
    RdpClient client(server.settings());
    EXPECT_EQ(client.result(), kRdpConnectionFailed);
    EXPECT_THAT(server.requests(), ElementsAre(EndsWith("01000000"), EndsWith(secondOffer)));
    EXPECT_TRUE(gRDP_Err_Flag);
  }
}

TEST(Negotiation, AsksForAMissingPasswordBeforeTryingCredssp) {
  RefusingServer server(5);
  connect_settings settings = server.settings();
  settings.password.clear();

  setNlaPromptHandler([](bool failed) {
    EXPECT_FALSE(failed);
    // Answers from within the prompt. The typed name then appears in the cookie of the second
    // request.
    handleOKNlaCred("typed", "password", "");
  });
  EXPECT_EQ(RdpClient(settings).result(), kRdpConnectionFailed);
  EXPECT_THAT(server.requests(), ElementsAre(testing::_, HasSubstr(toHex(asBytes("=typed")))));

  std::promise<void> asked;
  // This prompt is never answered, so the client stays waiting in it. A second call would throw,
  // because a promise can be set only once.
  setNlaPromptHandler([&](bool) { asked.set_value(); });
  RdpClient client(settings);
  ASSERT_EQ(asked.get_future().wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(client.disconnect(), kRdpEnded) << "a disconnect ends the wait for the prompt";
  // Two requests from the first session and one from this, which was stopped before its second
  // try.
  EXPECT_EQ(server.requests().size(), 3u);
  // The handler refers to the local `asked`, so it must not outlive this test.
  setNlaPromptHandler({});
}

}  // namespace
}  // namespace zerb::test
