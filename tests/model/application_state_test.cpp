/*
 * Tests what outlives a run of the application: the last session, which may be taken up again, and
 * the usage counters. Each test prepares the stored state in a temporary profile, runs the code
 * and then reads the globals or the stored counts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "base/clock.h"
#include "model/application_defaults.h"
#include "model/connection_store.h"
#include "model/counters.h"
#include "model/current_host.h"
#include "model/settings_access.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;

TEST(LastSession, IsTakenUpOnlySoonAfterEndingInItWithItsPasswordAtHand) {
  struct Case {
    const char* why;
    int agentView;
    Duration pause;
    bool wanted;
    const char* user;
    bool takenUp;
  };
  // After the first case, each one fails a single condition. A pause of 60 seconds is still
  // accepted and one of 120 is not. "other" fails because the password below is saved for "ada".
  const Case cases[] = {
      {"all holds", 3, 60s, true, "ada", true},     {"too late", 4, 120s, true, "ada", false},
      {"no session", 0, 0s, true, "ada", false},    {"not wanted", 4, 0s, false, "ada", false},
      {"no password", 4, 0s, true, "other", false},
  };
  for (const Case& c : cases) {
    test::TestProfile profile;
    TestClock clock;
    // The current host is global and would otherwise carry over from the case before.
    clearCurrentHost();
    setSettingsBool(c.wanted, setting::kAutoLogin);
    setSettingsItem("host", setting::kLastHost, false);
    setSettingsItem(c.user, setting::kLastUser, false);
    saveSessionPassword("host", "ada", "secret");
    // Stored before the clock advances, so that the pause is the age of the ended session.
    storeTerminationState(c.agentView, {});
    clock.advance(c.pause);
    takeUpLastSession();
    EXPECT_EQ(gHostAddress, c.takenUp ? "host" : "") << c.why;
    EXPECT_EQ(gHostPassword, c.takenUp ? "secret" : "") << c.why;
    EXPECT_EQ(gHostPortNumber, 3389);
  }
}

TEST(Counters, ContinueFromTheEarlierFileAndCountOnlyWithConsent) {
  test::TestProfile profile;
  const QString key = "event.Phone." + platform::systemVersion();
  const QString earlier = platform::documentsFolder() + "/tessaravundCounters.plist";
  platform::writeFileAtomically(
      earlier, "<plist><dict><key>" + key.toUtf8() + "</key><integer>4</integer></dict></plist>");
  for (const bool consent : {false, true}) {
    setSettingsBool(consent, setting::kTransmitStats);
    Counters::increment("event");
    test::settle();
  }
  // The earlier file brings 4; the round without consent adds nothing and the one with consent
  // makes it 5.
  EXPECT_EQ(Counters::stats(), (QVariantMap{{key, 5}}));
  EXPECT_FALSE(QFile::exists(earlier));
}

}  // namespace
}  // namespace zerb
