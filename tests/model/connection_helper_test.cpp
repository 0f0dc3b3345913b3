/*
 * Tests the helpers around a connection: size tables, address rules, the objections to a start,
 * address lookup, text functions and the check of the data network. Most are plain calls with
 * expected results. The network check answers in two ways, by its return value or later by a
 * notification, so its fixture listens for both notifications and collects what it hears.
 */
#include <gmock/gmock.h>

#include "model/connection_login_info.h"
#include "model/current_host.h"
#include "model/data_network_preflight.h"
#include "model/device_queries.h"
#include "model/fixed_tables.h"
#include "model/notification_names.h"
#include "model/text_helpers.h"
#include "platform/notifications.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "support/nginx.h"
#include "support/ports.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"
#include "support/scripted_server.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;
using platform::DeviceKind;
using testing::ElementsAre;

TEST(ConnectionHelper, TablesAndAddressRulesFollowTheDevice) {
  test::TestProfile profile(DeviceKind::Phone);
  EXPECT_EQ(getResolutionWidthHeight(0), QSize(0, 0));
  EXPECT_EQ(getResolutionWidthHeight(8), QSize(1024, 768));
  // An index outside the table gives the default size of the device: 800 x 1148 on a phone and,
  // for index 99 below, 768 x 1024 on a tablet.
  EXPECT_EQ(getResolutionWidthHeight(-1), QSize(800, 1148));
  EXPECT_TRUE(isURLValid("example.de"));
  // A phone refuses a one-letter ending and a name without a dot. A tablet accepts both, but not
  // an address of 5000 characters.
  EXPECT_FALSE(isURLValid("example.d") || isURLValid("intranet/wiki"));

  platform::setDeviceKind(DeviceKind::Tablet);
  EXPECT_EQ(getResolutionWidthHeight(10), QSize(1024, 1024));
  EXPECT_EQ(getResolutionWidthHeight(99), QSize(768, 1024));
  EXPECT_TRUE(isURLValid("example.d") && isURLValid("intranet/wiki"));
  EXPECT_FALSE(isURLValid(QString(5000, 'a')));
}

// The logon carries each text whole or not at all; a VNC server takes none of them but the address.
TEST(ConnectionHelper, AStartIsRefusedForWhatCouldNotReachItsComputerWhole) {
  // The limit counts characters, not UTF-8 bytes: 255 of these take 510 bytes and still pass.
  const QString longest(255, u'\u00E9');
  const QString tooLong = longest + 'x';
  // Puts the value into one field of an otherwise valid login, so that an objection can only
  // concern that field. When the field is the host, the value replaces "desk".
  const auto objection = [](QString ConnectionLoginInfo::*text, const QString& value, bool vnc) {
    ConnectionLoginInfo info{.host = "desk", .isVnc = vnc};
    info.*text = value;
    return objectionToStart(info);
  };
  for (const auto text : {&ConnectionLoginInfo::host, &ConnectionLoginInfo::username,
                          &ConnectionLoginInfo::password, &ConnectionLoginInfo::domain,
                          &ConnectionLoginInfo::shell, &ConnectionLoginInfo::workingDirectory}) {
    const bool isHost = text == &ConnectionLoginInfo::host;
    EXPECT_EQ(objection(text, longest, false), "");
    EXPECT_THAT(objection(text, tooLong, false).toStdString(), testing::HasSubstr("255"));
    // For VNC only the host is still measured; the other long texts raise no objection.
    EXPECT_EQ(objection(text, tooLong, true).isEmpty(), !isHost);
  }
  // Blank means any white space, including the ideographic space U+3000. A port inside the host is
  // refused too, as it has a field of its own.
  for (const char* host : {"", " ", "\t \u3000", "desk:3390"}) {
    EXPECT_NE(objection(&ConnectionLoginInfo::host, host, false), "") << host;
  }
  EXPECT_EQ(objectionToStart({.host = "desk", .port = 0}), localized("INVALID_PORT"));
}

TEST(ConnectionHelper, FindsAddresses) {
  EXPECT_EQ(getIPAddressForHost("192.0.2.7"), "192.0.2.7");
  EXPECT_EQ(getIPAddressForHost("localhost"), "127.0.0.1");
  EXPECT_EQ(getIPAddressForHost(""), "");
  EXPECT_EQ(getIPAddress("lo"), "127.0.0.1");
  EXPECT_THAT(getDeviceIPAddress(true).toStdString(),
              testing::MatchesRegex("([0-9A-F]{2}-){5}[0-9A-F]{2}"));
}

// A space becomes %20 rather than a plus sign, and both plus and hyphen are escaped. The ü becomes
// its two UTF-8 bytes, %C3%BC.
TEST(TextHelpers, EncodeAndSplit) {
  EXPECT_EQ(URLEncodeString(R"({"a":1} +-ü_.!~*()/@$,)"),
            "%7B%22a%22%3A1%7D%20%2B%2D%C3%BC_.!~*()/@$,");
  // A slash at the end is ignored, so "a/b/" gives "b", but a lone slash stays as it is.
  const std::pair<QString, QString> kPaths[] = {
      {"a/b/c.txt", "c.txt"}, {"a/b/", "b"}, {"plain", "plain"}, {"/", "/"}, {"", ""}};
  for (const auto& [path, last] : kPaths) EXPECT_EQ(myLastPathComponent(path), last);
  EXPECT_TRUE(isMinOSVersion("4.2") && isMinOSVersion("10.0.0"));
  EXPECT_FALSE(isMinOSVersion("99"));
}

// The flag for a passed network check is global, so it is cleared before and after each test;
// otherwise one success would let later tests pass at once.
class PreflightTest : public testing::Test {
 protected:
  PreflightTest() { gNetConnectionTested = false; }
  ~PreflightTest() override { gNetConnectionTested = false; }

  platform::Observation listenFor(const char* name) {
    return platform::observeNotification(name, [this, name](const QVariant&) { heard_ += name; });
  }

  // Runs one check against the given address. The call itself returns false because the answer
  // comes later, as a notification. The collected names are handed over and emptied, so the next
  // probe starts from nothing.
  QStringList probe(const std::string& url) {
    profile_.setService(platform::service::kWebProbe, QString::fromStdString(url));
    EXPECT_FALSE(preflight_.testDataNetwork(""));
    EXPECT_TRUE(test::spinUntil([this] { return !heard_.isEmpty(); }));
    return std::exchange(heard_, {});
  }

  test::TestProfile profile_;
  DataNetworkPreflight preflight_;
  QStringList heard_;
  // Declared after heard_, to which the callbacks append: members are destroyed in reverse order,
  // so the observations end before the list does.
  platform::Observation works_ = listenFor(notification::kDataNetworkOK);
  platform::Observation fails_ = listenFor(notification::kDataNetworkNotOK);
};

// With a host given the check passes without connecting: the silent server counts no connection
// and no notification is sent.
TEST_F(PreflightTest, PassesAtOnceWithoutTouchingTheHost) {
  const test::ScriptedServer host(test::ScriptedServer::staySilent);
  gHostPortNumber = host.port();
  EXPECT_TRUE(preflight_.testDataNetwork("127.0.0.1"));
  test::settle();
  EXPECT_EQ(host.connectionCount(), 0);
  EXPECT_TRUE(heard_.isEmpty());
  clearCurrentHost();
}

TEST_F(PreflightTest, AProbeAlwaysEndsInOneAnswerEvenWithoutABody) {
  const test::Nginx site({.directives = "location = / { return 204; }"});
  // Without a probe address the answer is OK, but this does not count as a passed check: the next
  // probe still expects false from its call.
  EXPECT_THAT(probe(""), ElementsAre(notification::kDataNetworkOK));
  // Nothing listens on a free port, so this connection fails.
  EXPECT_THAT(probe("http://127.0.0.1:" + std::to_string(test::freePort())),
              ElementsAre(notification::kDataNetworkNotOK));
  EXPECT_THAT(probe(site.url()), ElementsAre(notification::kDataNetworkOK));
  // After a real success, the call that returned false inside probe() passes at once.
  EXPECT_TRUE(preflight_.testDataNetwork(""));
}

}  // namespace
}  // namespace zerb
