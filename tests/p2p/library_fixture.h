// The library behind its flat interface, with a record of what it reports.
#pragma once

#include <gmock/gmock.h>

#include "p2p/orvane_comm_lib.h"
#include "support/chat_device.h"

namespace zerb::test {

class LibraryFixture : public testing::Test, public P2PRecorder {
 protected:
  ~LibraryFixture() override { orvane_destroy(-1); }

  int startSignIn(uint16_t port, const std::string& user = "u@example.test",
                  const std::string& password = "secret") {
    Init_OrvaneCommLib(chatHost_, port, options_);
    const auto reports = callbacks();
    const int result = orvane_initialize(user, password, reports.onStatus, reports.onPresence, {});
    orvane_registerrecvdata(reports.onData);
    return result;
  }

  // The status that the sign-in ends in.
  std::optional<int> signIn(uint16_t port, const std::string& user = "u@example.test",
                            const std::string& password = "secret") {
    EXPECT_EQ(startSignIn(port, user, password), 0);
    return awaitSignOn();
  }

  std::string chatHost_ = "127.0.0.1";
  OrvaneOptions options_{.localAddresses = {"127.0.0.1"}};
  TrustedAuthority trusted_;
};

}  // namespace zerb::test
