#include <gmock/gmock.h>

#include <QTest>

#include "model/application_defaults.h"
#include "model/connection_store.h"
#include "model/counters.h"
#include "model/discovered_computers.h"
#include "model/notification_names.h"
#include "model/passcode.h"
#include "model/settings_access.h"
#include "platform/strings.h"
#include "screens/help/intro_view_controller.h"
#include "screens/settings/app_rater.h"
#include "screens/settings/connection_settings_table_view_controller.h"
#include "screens/settings/settings_split_view_controller.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"
#include "ui/navigation_controller.h"
#include "ui/overlay.h"
#include "ui/table_cell.h"
#include "ui/table_view.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;
using testing::ElementsAre;

// Records sign-ins, and ends them when the test says so.
struct ScriptedAccount : DiscoveredComputers {
  ScriptedAccount() { setDiscoveredComputers(this); }
  ~ScriptedAccount() override { setDiscoveredComputers(nullptr); }

  LoginState loginState() const override { return state; }
  bool isCredentialsAvailable() override { return state == LoginState::SignedIn; }
  QString google_username() const override { return name; }
  void setLoginCancelled(bool value) override { cancelled = value; }
  void userSignedOut() override { state = LoginState::SignedOut; }
  void startOrvaneProxyThread(const QString& account, const QString& password) override {
    name = account;
    passwords.append(password);
    state = LoginState::SigningIn;
  }
  void finish(const QString& status) {
    state = status == "1" ? LoginState::SignedIn : LoginState::SignedOut;
    platform::postNotification(notification::kQuennetSignOnStatus, status);
  }

  LoginState state = LoginState::SignedOut;
  QString name;
  QStringList passwords;
  bool cancelled = false;
};

class Settings : public test::ScreenTest {
 protected:
  ~Settings() override { closeWindow(); }

  void open(test::Form form) {
    useForm(form);
    initializeDefaults();
    if (form.device == test::Device::Phone)
      showInNavigation(std::make_shared<ConnectionSettingsTableViewController>());
    else
      showInNavigation(std::make_shared<SettingsSplitViewController>());
  }

  void chooseSection(const QString& title) {
    if (form().device == test::Device::Phone) return;
    if (form().orientation == ui::Orientation::Portrait) tap("Settings");
    tap(title);
  }

  void submit(const QString& passcode) {
    type(passcode);
    pressKey(Qt::Key_Return);
  }

  void expectAlert(const char* key) {
    EXPECT_EQ(alertMessage(), localized(key));
    answer("OK");
  }

  void signIn(const QString& password) {
    fill("Account", "Ada@Example.test");
    fill("Password", password);
    pressKey(Qt::Key_Return);
  }

  test::TestProfile profile_;
  ScriptedAccount account_;
};

TEST_F(Settings, SwitchesStoreTheirStateAndShowChangesMadeElsewhere) {
  open(test::kPhonePortrait);
  tap(find<ui::Switch>("Wallpaper"));
  tap(find<ui::Switch>("Font Smoothing"));
  EXPECT_FALSE(getSettingsBool(setting::kWallpaperOff));
  EXPECT_TRUE(getSettingsBool(setting::kHighQualityFonts));

  setSettingsBool(true, setting::kAcceptInvalidCertificate);
  setSettingsBool(true, setting::kTransmitStats);
  Counters::increment("event");
  platform::postNotification(notification::kSettingsUpdated);
  EXPECT_TRUE(find<ui::Switch>("Trust Any Broker")->isChecked());
  EXPECT_FALSE(Counters::stats().isEmpty());
  tap(find<ui::Switch>("Send Usage Statistics"));
  EXPECT_FALSE(getSettingsBool(setting::kTransmitStats));
  EXPECT_TRUE(Counters::stats().isEmpty());
}

TEST_F(Settings, TheSoundLevelIsStoredAsAWholeNumberWithinItsRange) {
  // A tablet opens on the account, far from the sound row: the level is made whole all the same.
  for (const test::Form form : {test::kPhonePortrait, test::kTabletLandscape}) {
    for (const auto& [stored, level] :
         {std::pair{"2.6", "3"}, {"2.5", "3"}, {"9", "5"}, {"-1", "0"}, {"nan", "0"}}) {
      setSettingsItem(stored, setting::kSoundQuality, false);
      open(form);
      EXPECT_EQ(getSettingsItem(setting::kSoundQuality), level) << form.name().toStdString();
    }
  }
  open(test::kPhonePortrait);
  auto* slider = find<ui::Slider>("Remote Sound");
  tapAt(slider, {slider->width() * 3 / 5, slider->height() / 2});
  EXPECT_EQ(getSettingsItem(setting::kSoundQuality), "3");
  EXPECT_TRUE(sees("Remote Sound: High"));
}

TEST_F(Settings, ErasingNeedsItsConfirmation) {
  int erased = 0;
  const auto observation = platform::observeNotification(notification::kEraseAllManualConnections,
                                                         [&](const QVariant&) { ++erased; });
  open(test::kPhonePortrait);
  tap("Erase All");
  answer("Cancel");
  EXPECT_EQ(erased, 0);
  tap("Erase All");
  answer("OK");
  EXPECT_EQ(erased, 1);
}

TEST_F(Settings, ThePasscodeIsSetAskedForChangedAndTurnedOff) {
  open(test::kTabletLandscape);
  chooseSection("Security");
  tap("Passcode");
  tap("Turn Passcode On");
  EXPECT_FALSE(isPasscodeEnabled());
  tap("Set Passcode");
  submit("abc");
  expectAlert("PASSCODE_INVALID_FORMAT");
  submit("wXyz");
  submit("wxyz");
  expectAlert("PASSCODE_CONFIRM_NOT_MATCH");
  submit("wXyz");
  tap("Turn Passcode On");
  tap("Settings");
  EXPECT_TRUE(sees("On"));
  EXPECT_THAT(profile_.filesContaining("wXyz"), ElementsAre());

  tap("Passcode");
  submit("wxyz");
  expectAlert("PASSCODE_INCORRECT_PASSCODE");
  submit("wXyz");
  tap("Change Passcode");
  for (const char* entry : {"wXyz", "12345", "12345"}) submit(entry);
  tap("Turn Passcode Off");
  EXPECT_FALSE(isPasscodeEnabled());
  EXPECT_EQ(getPasscode(), "12345");
}

TEST_F(Settings, ALockWhosePasscodeIsGoneOpensTheList) {
  setPasscodeEnabled(true);
  open(test::kPhonePortrait);
  tap("Passcode");
  EXPECT_TRUE(sees("Set Passcode"));
}

TEST_F(Settings, ThePhoneSignsInOnAScreenOfItsOwn) {
  open(test::kPhonePortrait);
  tap("Sign In");
  signIn("");
  expectAlert("QUENNET_LOGIN_INFO_MISSING");
  signIn("one");
  account_.finish("0");
  expectAlert("QUENNET_SIGN_IN_CONN_NOINTERNET");
  account_.finish("0");
  EXPECT_FALSE(alert());
  account_.finish("2");
  expectAlert("QUENNET_SIGN_IN_INVALID_CREDENTIALS");
  signIn("two");
  account_.finish("1");
  expectAlert("CONNECTION_QUENNET_SUCCESS");
  EXPECT_THAT(account_.passwords, ElementsAre("one", "two"));
  EXPECT_EQ(account_.name, "ada@example.test");

  tap("Sign Out");
  tap("Sign In");
  signIn("three");
  tap("Cancel");
  EXPECT_TRUE(account_.cancelled);
}

TEST_F(Settings, TheIntroductionTakesUpASignInThatSucceededBehindItsBack) {
  useForm(test::kTabletLandscape);
  const auto intro = std::make_shared<IntroViewController>([] {});
  showInNavigation(intro);
  tap("Set Up Discovery");
  fill("Account", "ada@example.test");
  fill("Password", "one");
  tap("Next");
  tap("Back");
  account_.finish("1");
  EXPECT_FALSE(alert());
  tap("Set Up Discovery");
  EXPECT_EQ(intro->currentIntroState(), IntroViewController::State::WaitingForComputer);
  EXPECT_TRUE(sees("ada@example.test"));

  account_.finish("0");
  expectAlert("QUENNET_SIGN_IN_CONN_NOINTERNET");
  account_.finish("0");
  EXPECT_FALSE(alert()) << "each failed automatic sign-in would add one";
}

TEST_F(Settings, TheTabletNeverSendsTheMaskAsAPassword) {
  open(test::kTabletLandscape);
  signIn("one");
  EXPECT_FALSE(find("Signing In…")->isEnabled());
  account_.finish("0");
  expectAlert("QUENNET_SIGN_IN_CONN_NOINTERNET");
  tap("Sign In");
  expectAlert("QUENNET_LOGIN_INFO_MISSING");
  EXPECT_THAT(account_.passwords, ElementsAre("one"));

  account_.finish("1");
  expectAlert("CONNECTION_QUENNET_SUCCESS");
  EXPECT_TRUE(sees("Sign Out"));
  account_.finish("1");
  EXPECT_FALSE(alert()) << "a sign-in started elsewhere is not reported here";
}

TEST_F(Settings, TheTabletPaneCallsEveryOtherSignOnStatusUnknown) {
  open(test::kTabletLandscape);
  for (const char* status : {"3", "7", "-1"}) {
    signIn("one");
    account_.finish(status);
    expectAlert("QUENNET_SIGN_IN_CONN_UNKNOWN");
  }
}

TEST_F(Settings, TheRatingIsAskedForAfterSixSessionsAndOnlyWithAReviewPage) {
  open(test::kPhonePortrait);
  const auto asksAfter = [&](int sessions) {
    while (sessions-- > 0) AppRater::successfulConnection();
    AppRater::appLaunched();
    return alert() != nullptr;
  };
  EXPECT_FALSE(asksAfter(0));
  EXPECT_FALSE(asksAfter(6));
  profile_.setService("review_page", "https://reviews.example.test/");
  ASSERT_TRUE(asksAfter(0));
  answer("Remind me later");
  EXPECT_FALSE(asksAfter(5));
  ASSERT_TRUE(asksAfter(1));
  screenshot("rating");
  answer("Rate Zerb Tessaravund");
  EXPECT_THAT(profile_.startedPrograms,
              ElementsAre(ElementsAre("xdg-open", "https://reviews.example.test/")));
  EXPECT_FALSE(asksAfter(6));
}

// The four rows fill the tablet's popover: under the last row, pressed or chosen, no line of
// another colour shows before the popover's edge.
TEST_F(Settings, TheLastSectionRowReachesThePopoversEdgePressedOrChosen) {
  open(test::kTabletPortrait);
  for (const bool pressed : {true, false}) {
    if (!pressed) chooseSection("Security");
    tap("Settings");
    ui::Overlay* popover = window().topOverlay();
    auto* table = popover ? popover->findChild<ui::TableView*>() : nullptr;
    ASSERT_TRUE(table);
    QWidget* row = table->cellForRow({0, 3})->parentWidget();
    if (pressed) QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
    const QImage picture = window().grab().toImage();
    screenshot(pressed ? "settings-master-last-pressed" : "settings-master-last-chosen");
    if (pressed) QTest::mouseRelease(row, Qt::LeftButton, {}, row->rect().center());
    const int scale = qRound(picture.devicePixelRatio());
    const QRect panel = popover->panel()->geometry();
    const QRect frame(row->mapTo(&window(), QPoint()), row->size());
    const int clear = ui::theme::kPanelRadius + 6;
    for (const int x : {panel.left() + clear, panel.center().x(), panel.right() - clear}) {
      const QColor fill = picture.pixelColor(x * scale, (frame.bottom() - 8) * scale);
      QStringList other;
      for (int y = (frame.bottom() - 8) * scale; y < (panel.bottom() + 1) * scale; ++y) {
        if (picture.pixelColor(x * scale, y) != fill)
          other << QString("%1 %2").arg(y).arg(picture.pixelColor(x * scale, y).name());
      }
      EXPECT_EQ(other.join(", ").toStdString(), "")
          << (pressed ? "pressed" : "chosen") << " at " << x << ", filled with "
          << fill.name().toStdString();
    }
    if (popover->isOpen()) pressKey(Qt::Key_Escape);
  }
}

TEST_F(Settings, Screenshots) {
  for (const test::Form form : test::kAllForms) {
    open(form);
    screenshot("settings");
    if (form.device == test::Device::Tablet && form.orientation == ui::Orientation::Portrait) {
      tap("Settings");
      screenshot("settings-master");
      pressKey(Qt::Key_Escape);
    }
    if (form.device == test::Device::Phone) {
      tap("Sign In");
      screenshot("settings-sign-in");
      tap("Cancel");
    }
    chooseSection("RDP Performance");
    ASSERT_TRUE(find("Font Smoothing"));
    screenshot("settings-performance");
    chooseSection("General");
    ASSERT_TRUE(find("Autocorrection"));
    screenshot("settings-general");
    chooseSection("Security");
    tap("Erase All");
    screenshot("settings-erase");
    answer("Cancel");
    tap("Passcode");
    screenshot("passcode");
    tap("Set Passcode");
    screenshot("passcode-entry");
    tap("Cancel");
    tap("Require");
    tap("After 5 minutes");
    screenshot("passcode-delay");
  }
}

}  // namespace
}  // namespace zerb
