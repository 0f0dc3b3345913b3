/*
 * Opens a saved RDP computer through a gateway twice, to show that trust given to both
 * certificates in the first run outlasts a relaunch.
 */
#include <gmock/gmock.h>

#include "support/app/app_test.h"
#include "support/desktop_servers.h"
#include "support/scripted_gateway.h"

namespace zerb {
namespace {

using GatewayEntry = test::AppTest;

TEST_F(GatewayEntry, AsksOnceAboutTheGatewayAndOnceAboutTheComputerBehindIt) {
  const test::RdpServer server;
  const test::ScriptedGateway gateway({.host = "127.0.0.1"});
  UserConnectionEntry entry = test::localComputer(ConnectionKind::Rdp, "Office", server.port());
  entry.set(entry_key::kDomain, "WORK");
  entry.set(entry_key::kGateway, QString::fromStdString(gateway.address()));
  test::settleProfile({entry});

  launch();
  openComputer("Office");
  // The order matters: the gateway is reached first, and each alert must name the peer it is
  // about.
  for (const std::string& peer : {gateway.address(), server.address()}) {
    ASSERT_TRUE(waitForAlert());
    EXPECT_THAT(alertMessage().toStdString(), testing::HasSubstr(peer));
    answer("Trust");
  }
  ASSERT_TRUE(test::spinUntil([this] { return isInSession(); }));
  disconnect();

  launch();
  openComputer("Office");
  // Stops at an alert too, so an unwanted question fails below with its text.
  ASSERT_TRUE(test::spinUntil([this] { return isInSession() || alert(); }));
  EXPECT_EQ(alertMessage(), "");
  disconnect();
}

}  // namespace
}  // namespace zerb
