// Sessions as the whole application runs them, from a row of the list and back.
#include <gmock/gmock.h>

#include "platform/strings.h"
#include "screens/common/app_delegate.h"
#include "screens/connections/session_hand_over.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "screens/session/remote_view.h"
#include "support/app/app_test.h"
#include "support/desktop_servers.h"

namespace zerb {
namespace {

using AppSession = test::AppTest;
using test::spinUntil;

// No trusted authority is set up here, so the server's certificate is unknown. The computer is
// opened twice: leaving during the question must not count as an answer, so the second attempt has
// to ask again before trust lets the session start.
TEST_F(AppSession, AnUnknownCertificateIsAskedAboutAboveTheConnectingIndicator) {
  const test::RdpServer server;
  test::settleProfile({test::localComputer(ConnectionKind::Rdp, "Office", server.port())});
  launch();
  openComputer("Office");
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alert()->title(), localized("CERTIFICATE_UNKNOWN_TITLE"));
  // Leaving takes the question down too.
  disconnect();
  EXPECT_TRUE(spinUntil([&] { return !window().topOverlay(); }));

  openComputer("Office");
  answer(localized("CERTIFICATE_TRUST"));
  EXPECT_TRUE(spinUntil([&] { return isInSession(); }));
  EXPECT_FALSE(alert());
}

// The second desktop is 800 wide so that it can be recognised. isInSession() alone would prove
// little after the hand-over, as it may still be true for the first session; the width shows that
// the picture belongs to the second.
TEST_F(AppSession, ChangingComputersEndsOneSessionAndOpensTheNextWithoutAnAlert) {
  const test::VncServer first;
  const test::VncServer second({.width = 800, .height = 600});
  test::settleProfile({test::localComputer(ConnectionKind::Vnc, "First", first.port())});
  launch();
  openComputer("First");
  ASSERT_TRUE(spinUntil([&] { return isInSession(); }));

  handleLoginOnMainThread({.host = "localhost", .port = second.port(), .isVnc = true});
  MainZerbRDPViewController* screen = appDelegate().userLocalViewController();
  EXPECT_TRUE(
      spinUntil([&] { return isInSession() && screen->gRV()->screenSize().width() == 800; }));
  EXPECT_FALSE(alert());
}

}  // namespace
}  // namespace zerb
