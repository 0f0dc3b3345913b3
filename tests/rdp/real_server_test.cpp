// Whole sessions against a real server.
#include <X11/keysym.h>
#include <gmock/gmock.h>

#include "desktop/connection_flags.h"
#include "desktop/error_log.h"
#include "desktop/input_ring.h"
#include "support/desktop_servers.h"
#include "support/rdp_client.h"
#include "support/scripted_rdp.h"
#include "support/wait.h"

namespace zerb::test {
namespace {

using Security = RdpOptions::Security;
using Kind = DesktopEvent::Kind;
using testing::ElementsAre;
using testing::HasSubstr;

// The name becomes part of the test's name, so it must be unique and made of letters and digits. A
// row that sets the colour depth has to state the orders flag before it.
struct Variant {
  const char* name;
  RdpOptions server;
  // The server draws with orders when MemBlt is offered, and otherwise with bitmaps.
  bool orders = true;
  int colorDepth = 16;
};

class RealServer : public testing::Test {
 protected:
  // Tests change this global and may leave early through an ASSERT, so it is put back here, where
  // every way out passes.
  ~RealServer() override { gMembltEnabled = true; }

  TrustedAuthority trusted_;
};

class EveryVariant : public RealServer, public testing::WithParamInterface<Variant> {};

// Sends keys, clicks and wheel turns and checks what the X server saw. The lists are matched
// exactly, so the desktop must not have received other input before.
void expectInputArrives(RdpClient& client, XDesktop& desktop) {
  client.pressKey(30);
  // Without the extended flag, scan code 72 would be the 8 on the number pad and not the Up arrow.
  client.pressKey(72, kKeyExtended);
  client.send(kInputUnicode, 0, 'Z');
  client.send(kInputUnicode, kKeyReleased, 'Z');
  client.click(100, 50);
  client.click(321, 400, kMouseButton2);
  client.send(kInputWheel, 0, kWheelUp);
  client.send(kInputWheel, 0, kWheelDown);
  // X reports a wheel turn as a press and release of button 4 or 5, so two clicks and two turns
  // give four releases. The turns are sent last, so the keys have arrived by then as well.
  ASSERT_TRUE(waitUntil([&] { return desktop.events(Kind::ButtonUp).size() >= 4; }));

  EXPECT_THAT(desktop.keysPressed(), ElementsAre(XK_a, XK_Up, XK_Z));
  std::vector<std::array<int, 3>> buttons;
  for (const DesktopEvent& event : desktop.events(Kind::ButtonDown)) {
    buttons.push_back({int(event.code), event.x, event.y});
  }
  using Button = std::array<int, 3>;
  // The right button is number 3 in X, where 2 is the middle one. The wheel events carry no
  // position of their own and show up where the last click left the pointer.
  EXPECT_THAT(buttons, ElementsAre(Button{1, 100, 50}, Button{3, 321, 400}, Button{4, 321, 400},
                                   Button{5, 321, 400}));
}

TEST_P(EveryVariant, ShowsTheDesktopAndDeliversInput) {
  RdpServer server(GetParam().server);
  XDesktop& desktop = server.desktop();
  desktop.paint(desktopPicture(640, 480));
  // Must be set before the client exists, since capabilities are offered while connecting.
  gMembltEnabled = GetParam().orders;

  RdpClient client(rdpSettings(server.port()), {GetParam().colorDepth});
  ASSERT_EQ(client.differenceFrom(desktop), "");
  EXPECT_TRUE(gSocketOpenFlag);
  EXPECT_TRUE(rdp_session_exists());

  const auto window = desktop.showWindow(noisyPicture(203, 101), 33, 71);
  ASSERT_EQ(client.differenceFrom(desktop), "");
  // The window is 203 x 101, so this place overlaps the old one at (33, 71): a copy within the
  // screen must not overwrite pixels it has yet to read. The next move, to (410, 3), has no
  // overlap.
  desktop.moveWindow(window, 90, 100);
  ASSERT_EQ(client.differenceFrom(desktop), "");
  desktop.moveWindow(window, 410, 3);
  ASSERT_EQ(client.differenceFrom(desktop), "");
  expectInputArrives(client, desktop);

  EXPECT_EQ(client.disconnect(), kRdpEnded);
  EXPECT_EQ(gRDP_Err_String(), "");
  EXPECT_FALSE(gSocketOpenFlag);
  EXPECT_FALSE(rdp_session_exists());
}

const Variant kVariants[] = {
    {"TlsOrders", {}},
    {"TlsBitmaps", {}, false},
    {"TlsRawOrders", {.bitmapCompression = false, .bulkCompression = false}},
    {"TlsRawBitmaps", {.bitmapCompression = false, .bulkCompression = false}, false},
    {"TlsSlowPathOrders", {.fastPath = false}},
    {"TlsSlowPathBitmaps", {.fastPath = false}, false},
    {"Orders15Bits", {}, true, 15},
    {"Orders24Bits", {}, true, 24},
    {"Orders32Bits", {}, true, 32},
    {"Bitmaps32Bits", {}, false, 32},
    {"Low", {.security = Security::Low}},
    {"LowRawBitmaps",
     {.security = Security::Low, .bitmapCompression = false, .bulkCompression = false},
     false},
    {"Medium", {.security = Security::Medium}},
    {"MediumBitmaps", {.security = Security::Medium, .bulkCompression = false}, false},
    {"High", {.security = Security::High}},
    {"HighSlowPath", {.security = Security::High, .fastPath = false}},
    {"HighRawBitmaps",
     {.security = Security::High, .bitmapCompression = false, .bulkCompression = false},
     false},
    {"Fips", {.security = Security::Fips}},
    {"FipsRawOrders",
     {.security = Security::Fips, .bitmapCompression = false, .bulkCompression = false}},
    {"FipsSlowPathBitmaps", {.security = Security::Fips, .fastPath = false}, false},
};

INSTANTIATE_TEST_SUITE_P(Rdp, EveryVariant, testing::ValuesIn(kVariants),
                         [](const auto& info) { return info.param.name; });

TEST_F(RealServer, ShowsEightBitsThroughThePalette) {
  RdpServer server;
  server.desktop().paint(desktopPicture(640, 480));
  for (const bool orders : {true, false}) {
    gMembltEnabled = orders;
    RdpClient client(rdpSettings(server.port()), {.colorDepth = 8});
    // The palette has only two bits of blue.
    EXPECT_EQ(client.differenceFrom(server.desktop(), 6), "");
  }
}

TEST_F(RealServer, FollowsTheServerToANewSizeAndRefreshesOnRequest) {
  RdpServer server({.width = 800, .height = 500, .keepsItsSize = true});
  server.desktop().paint(desktopPicture(800, 500));
  RdpClient client(rdpSettings(server.port()));
  ASSERT_EQ(client.differenceFrom(server.desktop()), "");
  EXPECT_EQ(client.surface().width(), 800);

  // Spoils only the client's own picture. The server does not know of it and has nothing new to
  // draw, so the picture can become right again only through the refresh.
  cWrapperRectFill({0, 0, 800, 500}, {255, 0, 255});
  gRequestRDPToRefreshFlag = true;
  EXPECT_EQ(client.differenceFrom(server.desktop()), "");
  expectInputArrives(client, server.desktop());
}

// This server compresses in whichever format is offered, and its frames overflow each history but
// the largest.
TEST_F(RealServer, DecompressesEveryBulkFormat) {
  using enum BulkType;
  NlaServer server;
  for (const BulkType compression : {Mppc8K, Mppc64K, Rdp60, Rdp61}) {
    RdpClient client(rdpSettings(server.port()), {.colorDepth = 32, .compression = compression});
    // Returning to seed 1 repeats data from two pictures ago, so both sides must still agree on
    // what their histories hold. A picture is 640 * 480 * 4 = 1,228,800 bytes before compression.
    for (const unsigned seed : {1, 2, 1}) {
      server.desktop().paint(desktopPicture(640, 480, seed));
      ASSERT_EQ(client.differenceFrom(server.desktop()), "") << "format " << int(compression);
    }
  }
}

connect_settings withoutPassword(uint16_t port) {
  connect_settings settings = rdpSettings(port);
  settings.password.clear();
  return settings;
}

// The login window is whole when the last thing that is drawn, its buttons, is there.
bool waitForLoginWindow(RdpClient& client) {
  // On a screen that is still black all 40 label pixels would count as text, so the pixel at (400,
  // 370) must also have been drawn.
  return client.waitForPicture() && waitUntil([&] {
           const auto pixels = client.surface().lock();
           const auto cancelLabel = pixels.row(382).subspan(410, 40);
           return std::count(cancelLabel.begin(), cancelLabel.end(), 0) > 3 &&
                  pixels.row(370)[400] != 0;
         });
}

TEST_F(RealServer, DrawsTheLoginWindowFromOrdersAsTheServerItselfDoes) {
  RdpServer server;
  std::vector<uint16_t> drawnByServer;
  {
    gMembltEnabled = false;
    RdpClient client(withoutPassword(server.port()));
    ASSERT_TRUE(waitForLoginWindow(client));
    // The server answers a refresh in several updates, and the whole screen may be covered before
    // the last of them is drawn. Its finished picture is the one that two answers in a row agree
    // on.
    const auto refreshed = [&] {
      cWrapperRectFill({0, 0, 640, 480}, {255, 0, 255});
      gRequestRDPToRefreshFlag = true;
      std::vector<uint16_t> pixels;
      const bool covered = waitUntil([&] {
        pixels = client.surface().snapshot();
        // 0x7C1F is the magenta filled in above, with five bits per colour: 31 << 10 for red plus
        // 31 for blue. When none is left, the answers have covered the whole screen.
        return std::count(pixels.begin(), pixels.end(), 0x7C1F) == 0;
      });
      return covered ? pixels : std::vector<uint16_t>{};
    };
    ASSERT_TRUE(waitUntil([&] {
      // The first round compares with an empty picture, so at least two refreshes are needed. A
      // refresh that timed out is empty too, and two of those must not pass for agreement.
      std::vector<uint16_t> previous = std::exchange(drawnByServer, refreshed());
      return !drawnByServer.empty() && drawnByServer == previous;
    }));
  }
  gMembltEnabled = true;
  for (const int colorDepth : {16, 32}) {
    RdpClient client(withoutPassword(server.port()), {colorDepth});
    // The surface holds 16-bit pixels at either depth, so the 32-bit session has to come down to
    // exactly the same values.
    EXPECT_TRUE(waitUntil([&] { return client.surface().snapshot() == drawnByServer; }))
        << colorDepth << " bits; " << gRDP_Err_String();
  }
}

size_t frameCount(const std::string& stream) {
  return rdpFrames(asBytes(stream)).size();
}

TEST_F(RealServer, OutlivesTheFirstRc4KeyInBothDirections) {
  // RC4 keys are replaced after 4096 messages in a direction. The other 104 leave room for frames
  // that are sent before encryption begins.
  constexpr size_t kBeyondTheFirstKey = 4200;
  for (const Security level : {Security::Medium, Security::High}) {
    RdpServer server({.security = level});
    server.desktop().paint(desktopPicture(640, 480));
    TcpTap tap(server.port());
    RdpClient client(withoutPassword(tap.port()));
    ASSERT_TRUE(waitForLoginWindow(client));

    // Each tab moves the focus, which the server draws.
    ASSERT_TRUE(waitUntil(
        [&] {
          for (int i = 0; i < 500; ++i) {
            client.pressKey(15);
            // Waiting until the ring is empty keeps tabs from being gathered into one message,
            // which would make the frame count grow too slowly. The check for an ended session is
            // needed because nothing would empty the ring any more.
            while (bufferedInputs.room() < InputRing::kCapacity && !client.hasEnded()) {
              std::this_thread::yield();
            }
          }
          return std::min(frameCount(tap.fromClient()), frameCount(tap.fromServer())) >
                 kBeyondTheFirstKey;
        },
        4 * kPatience))
        << gRDP_Err_String();

    client.click(337, 380);  // OK
    // A right picture after the login shows that both directions still decrypt with the replaced
    // keys.
    EXPECT_EQ(client.differenceFrom(server.desktop()), "");
  }
}

TEST_F(RealServer, EndsWhenEncryptedDataIsChangedOnItsWay) {
  for (const Security level : {Security::High, Security::Fips}) {
    RdpServer server({.security = level});
    TcpTap tap(server.port());
    RdpClient client(rdpSettings(tap.port()));
    // Waits for a finished picture, so that the connection is past its handshake and the next data
    // to be damaged is encrypted drawing.
    ASSERT_EQ(client.differenceFrom(server.desktop()), "");

    tap.damageNextFromServer();
    server.desktop().paint(noisyPicture(50, 50));
    EXPECT_EQ(client.result(), kRdpConnectionFailed);
    EXPECT_THAT(gRDP_Err_String(), HasSubstr("changed on its way"));
  }
}

TEST_F(RealServer, SurvivesAStalledHandshakeAndAServerKilledMidFrame) {
  RdpServer server;
  {
    TcpTap tap(server.port());
    tap.stallServerAfter(100);
    RdpClient client(rdpSettings(tap.port()));
    // Exactly 100 bytes get through, which leaves the client waiting in the middle of the
    // handshake. disconnect() has to end that wait.
    ASSERT_TRUE(waitUntil([&] { return tap.fromServer().size() == 100; }));
    EXPECT_EQ(client.disconnect(), kRdpEnded);
    EXPECT_EQ(gRDP_Err_String(), "");
  }
  {
    TcpTap tap(server.port());
    RdpClient client(rdpSettings(tap.port()));
    ASSERT_EQ(client.differenceFrom(server.desktop()), "");
    const size_t before = tap.fromServer().size();
    // The allowance counts from this call, hence `before` in the wait below. The noisy picture has
    // 307,200 pixels and needs far more than 30,000 bytes, so the server is killed with an update
    // half delivered.
    tap.stallServerAfter(30'000);
    server.desktop().paint(noisyPicture(640, 480));
    ASSERT_TRUE(waitUntil([&] { return tap.fromServer().size() >= before + 30'000; }));
    server.kill();
    EXPECT_EQ(client.result(), kRdpConnectionFailed);
    EXPECT_THAT(gRDP_Err_String(), HasSubstr("closed the connection"));
  }
  server.start();
  // A new session must work after the failed one, so nothing of that one may linger in the global
  // state.
  RdpClient client(rdpSettings(server.port()));
  EXPECT_EQ(client.differenceFrom(server.desktop()), "");
}

TEST_F(RealServer, VerifiesTheCertificateForTheRealDestination) {
  RdpServer server;
  connect_settings settings = rdpSettings(server.port());
  // The connection still goes to the local port. Only the name that the certificate is checked
  // against changes.
  settings.trustName = "elsewhere.test:3389";
  RdpClient client(settings);
  EXPECT_EQ(client.result(), kRdpConnectionFailed);
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("certificate"));
}

}  // namespace
}  // namespace zerb::test
