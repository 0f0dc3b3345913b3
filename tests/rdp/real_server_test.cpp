// Whole sessions against a real server.
#include <X11/keysym.h>
#include <gmock/gmock.h>

#include "desktop/connection_flags.h"
#include "desktop/error_log.h"
#include "desktop/input_ring.h"
#include "support/desktop_servers.h"
#include "support/rdp_client.h"
#include "support/scripted_server.h"
#include "support/wait.h"

namespace zerb::test {
namespace {

using Security = RdpOptions::Security;
using Kind = DesktopEvent::Kind;
using testing::ElementsAre;

struct Variant {
  const char* name;
  RdpOptions server;
  // The server draws with orders when MemBlt is offered, and otherwise with bitmaps.
  bool orders = true;
  int colorDepth = kRdpDefaultColorDepth;
};

class RealServer : public testing::Test {
 protected:
  ~RealServer() override { gMembltEnabled = true; }

  TrustedAuthority trusted_;
};

class EveryVariant : public RealServer, public testing::WithParamInterface<Variant> {};

void expectInputArrives(RdpClient& client, XDesktop& desktop) {
  client.pressKey(30);
  client.pressKey(72, kKeyExtended);
  client.send(kInputUnicode, 0, 'Z');
  client.send(kInputUnicode, kKeyReleased, 'Z');
  client.click(100, 50);
  client.click(321, 400, kMouseButton2);
  client.send(kInputWheel, 0, kWheelUp);
  client.send(kInputWheel, 0, kWheelDown);
  ASSERT_TRUE(waitUntil([&] { return desktop.events(Kind::ButtonUp).size() >= 4; }));

  EXPECT_THAT(desktop.keysPressed(), ElementsAre(XK_a, XK_Up, XK_Z));
  std::vector<std::array<int, 3>> buttons;
  for (const DesktopEvent& event : desktop.events(Kind::ButtonDown)) {
    buttons.push_back({int(event.code), event.x, event.y});
  }
  using Button = std::array<int, 3>;
  EXPECT_THAT(buttons, ElementsAre(Button{1, 100, 50}, Button{3, 321, 400}, Button{4, 321, 400},
                                   Button{5, 321, 400}));
}

TEST_P(EveryVariant, ShowsTheDesktopAndDeliversInput) {
  RdpServer server(GetParam().server);
  XDesktop& desktop = server.desktop();
  desktop.paint(desktopPicture(640, 480));
  gMembltEnabled = GetParam().orders;

  RdpClient client(rdpSettings(server.port()), GetParam().colorDepth);
  ASSERT_EQ(client.differenceFrom(desktop), "");
  EXPECT_TRUE(gSocketOpenFlag);
  EXPECT_TRUE(rdp_session_exists());

  const auto window = desktop.showWindow(noisyPicture(203, 101), 33, 71);
  ASSERT_EQ(client.differenceFrom(desktop), "");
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
    {"MediumBitmaps", {.security = Security::Medium, .bulkCompression = false}, false},
    {"High", {.security = Security::High}},
    {"HighSlowPath", {.security = Security::High, .fastPath = false}},
    {"Fips", {.security = Security::Fips}},
    {"FipsSlowPathBitmaps", {.security = Security::Fips, .fastPath = false}, false},
};

INSTANTIATE_TEST_SUITE_P(Rdp, EveryVariant, testing::ValuesIn(kVariants),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zerb::test
