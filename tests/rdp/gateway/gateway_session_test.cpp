// Whole sessions with a real server behind the scripted gateway.
#include <X11/keysym.h>
#include <gmock/gmock.h>

#include "desktop/error_log.h"
#include "support/desktop_servers.h"
#include "support/rdp_client.h"
#include "support/scripted_gateway.h"

namespace zerb::test {
namespace {

using testing::HasSubstr;

class GatewaySession : public testing::Test {
 protected:
  GatewaySession() {
    settings_.domain = "WORK";
    settings_.gatewayHost = gateway_.address();
    server_.desktop().paint(desktopPicture(640, 480));
  }
  ~GatewaySession() override { EXPECT_THAT(gateway_.complaints(), testing::IsEmpty()); }

  TrustedAuthority trusted_;
  RdpServer server_;
  ScriptedGateway gateway_{{.host = "127.0.0.1"}};
  connect_settings settings_ = rdpSettings(server_.port());
};

TEST_F(GatewaySession, ShowsTheDesktopDeliversInputAndLeavesNoThread) {
  const int threads = threadCount();
  XDesktop& desktop = server_.desktop();
  RdpClient client(settings_);
  ASSERT_EQ(client.differenceFrom(desktop), "");
  EXPECT_EQ(gateway_.openConnections(), 2);
  desktop.paint(noisyPicture(640, 480));
  ASSERT_EQ(client.differenceFrom(desktop), "");

  client.pressKey(30);
  client.click(100, 50);
  ASSERT_TRUE(waitUntil([&] { return !desktop.events(DesktopEvent::Kind::ButtonUp).empty(); }));
  EXPECT_THAT(desktop.keysPressed(), testing::ElementsAre(XK_a));
  EXPECT_EQ(desktop.events(DesktopEvent::Kind::ButtonUp).front().x, 100);

  EXPECT_EQ(client.disconnect(), kRdpEnded);
  EXPECT_EQ(gRDP_Err_String(), "");
  EXPECT_TRUE(waitUntil([&] { return threadCount() <= threads; }));
}

TEST_F(GatewaySession, AGatewayThatDiesOrRefusesEndsTheSessionWithAnError) {
  {
    RdpClient client(settings_);
    ASSERT_TRUE(client.waitForPicture());
    gateway_.die();
    EXPECT_EQ(client.result(), kRdpConnectionFailed);
    EXPECT_THAT(gRDP_Err_String(), HasSubstr("the gateway closed the connection"));
  }
  settings_.password = "wrong";
  RdpClient client(settings_);
  EXPECT_EQ(client.result(), kRdpConnectionFailed);
  EXPECT_THAT(gRDP_Err_String(), HasSubstr("refused the user name or password"));
}

}  // namespace
}  // namespace zerb::test
