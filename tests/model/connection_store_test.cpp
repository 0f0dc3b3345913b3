/*
 * Tests how the computer list, the passwords and the passcode are kept in the keychain, and what
 * happens when they cannot be read. The tests plant or damage stored data and then look at it
 * through a new ComputerList, which shows what was really saved rather than what is in memory.
 * Failures are also expected as notifications, which the fixture collects.
 */
#include "model/connection_store.h"

#include <gmock/gmock.h>

#include "model/computer_list.h"
#include "model/current_host.h"
#include "model/notification_names.h"
#include "model/settings_access.h"
#include "platform/defaults.h"
#include "platform/keychain.h"
#include "platform/notifications.h"
#include "platform/profile.h"
#include "platform/property_list.h"
#include "platform/strings.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;
using namespace entry_key;
using namespace store_key;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The keychain item that holds the saved computers. Tests write to it directly to plant old or
// broken content.
const platform::keychain::ItemName kListItem{"userConnectionDataMutableArrayData", "data"};

EntryPtr named(const QString& name) {
  return std::make_shared<UserConnectionEntry>(UserConnectionEntry::Values{{kNickname, name}});
}

QStringList namesOf(const ConnectionList& list) {
  QStringList names;
  // An entry without a nickname adds an empty string, so positions still match the list.
  for (const EntryPtr& entry : list) names += (*entry)[kNickname];
  return names;
}

class ConnectionStoreTest : public testing::Test {
 protected:
  ConnectionStoreTest() { setSettingsItem("YES", setting::kSoundEffects, false); }

  // Lets pending notifications arrive first, then hands over the messages and empties the list, so
  // that each call reports only what is new.
  std::vector<std::string> problems() {
    test::settle();
    return std::exchange(problems_, {});
  }

  test::TestProfile profile_;
  // Declared before the observation whose callback appends to it, so that it exists first and is
  // destroyed last.
  std::vector<std::string> problems_;
  platform::Observation observation_ = platform::observeNotification(
      notification::kStorageProblem,
      [this](const QVariant& message) { problems_.push_back(message.toString().toStdString()); });
};

TEST_F(ConnectionStoreTest, ReadsAndUpgradesTheStoredForm) {
  // Three old forms: a size as text becomes width and height and its old field goes, "Automatic"
  // becomes "(Auto)", and the unknown "7 x 7" stays as it was.
  const QVariantList stored = {
      QVariantMap{{"nicknameTitle", "old"}, {"resolutionTitle", "640 x 480"}},
      QVariantMap{{"resolutionTitle", "Automatic"}, {"userConnectionGUID", "kept"}},
      QVariantMap{{"resolutionTitle", "7 x 7"}, {"unknown", "stays"}}};
  platform::keychain::store(kListItem, *platform::toPropertyList(stored));

  const ConnectionList list = getManualConnectionData(kSavedComputers);
  ASSERT_THAT(namesOf(list), ElementsAre("old", "", ""));
  EXPECT_EQ(list[0]->resolution(), QSize(640, 480));
  EXPECT_FALSE(list[0]->contains(kResolutionName));
  // Entries stored without an identifier each get their own; an existing one is kept.
  EXPECT_NE(list[0]->guid(), list[2]->guid());
  EXPECT_EQ(list[1]->guid(), "kept");
  EXPECT_EQ((*list[1])[kWidth], "(Auto)");
  EXPECT_EQ((*list[2])[kResolutionName], "7 x 7");

  ASSERT_TRUE(saveManualConnectionData(list, kSavedComputers));
  // Saving and reading again must keep fields that the program does not know, such as "unknown".
  EXPECT_EQ(*getManualConnectionData(kSavedComputers)[2], *list[2]);
}

TEST_F(ConnectionStoreTest, ASessionsPasswordCannotReplaceAListAndEraseAllRemovesEveryOne) {
  ComputerList computers;
  computers.add(named("office"));
  saveUserDataToDatastore("1234", kPasscode);
  // Here the host and user are the store's own key and "data", as in kListItem. Session passwords
  // must therefore be kept under names that cannot meet those of the list or the passcode.
  saveSessionPassword(kSavedComputers, "data", "crafted");
  saveSessionPassword(kPasscode, "data", "crafted");
  saveSessionPassword("host", "user", "pässword");
  gHostPassword = "pässword";
  EXPECT_THAT(namesOf(ComputerList().saved()), ElementsAre("office"));
  EXPECT_EQ(getSessionPassword("host", "user"), "pässword");

  EXPECT_TRUE(computers.eraseAll());
  EXPECT_THAT(computers.saved(), IsEmpty());
  EXPECT_THAT(ComputerList().saved(), IsEmpty());
  // Erasing the list also removes the session passwords and the one in memory, but the passcode
  // checked below stays.
  EXPECT_FALSE(getSessionPassword("host", "user") || getSessionPassword(kPasscode, "data"));
  EXPECT_EQ(gHostPassword, "");
  EXPECT_EQ(getUserDataFromDatastore(kPasscode), "1234");
  EXPECT_THAT(problems(), IsEmpty());
}

TEST_F(ConnectionStoreTest, WhatCouldNotBeReadIsReportedAndNeverOverwritten) {
  // The first content is no property list at all; the second is a valid one that holds a text
  // instead of a list. In both cases the add fails, the list in memory stays empty and the stored
  // bytes remain as they were.
  for (const QByteArray& content : {QByteArray("garbage"), *platform::toPropertyList("no list")}) {
    platform::keychain::store(kListItem, content);
    ComputerList computers;
    EXPECT_FALSE(computers.add(named("new")));
    EXPECT_THAT(computers.saved(), IsEmpty());
    EXPECT_EQ(platform::keychain::read(kListItem).data, content);
    EXPECT_THAT(problems(), Contains(HasSubstr("could not be saved")));
  }
}

TEST_F(ConnectionStoreTest, AKeychainThatComesBackLosesNothing) {
  ComputerList before;
  before.add(named("office"));
  const QString key = platform::dataFolder() + "/keychain.key";
  // Moving the key away makes the keychain unusable for a while without touching its data.
  ASSERT_TRUE(QFile::rename(key, key + ".away"));
  EXPECT_FALSE(before.remove(before.first()->guid()));
  EXPECT_FALSE(before.eraseAll());
  // A removal that cannot be stored is not made in memory either, so the list still shows what is
  // stored.
  EXPECT_THAT(namesOf(before.saved()), ElementsAre("office"));

  ComputerList computers;
  EXPECT_THAT(problems(), Contains(HasSubstr("could not be read")));
  ASSERT_TRUE(QFile::rename(key + ".away", key));
  // This list was created while nothing could be read. The add must first fetch the stored
  // entries, or saving would replace "office" with "home" alone.
  EXPECT_TRUE(computers.add(named("home")));
  EXPECT_THAT(namesOf(ComputerList().saved()), ElementsAre("office", "home"));
}

TEST_F(ConnectionStoreTest, OnlyAMissingSettingsFileMeansAReinstallation) {
  // No value stands for a missing file. A damaged or an empty file still proves an earlier run, so
  // the data is kept.
  const std::pair<std::optional<QByteArray>, bool> kCases[] = {
      {"damaged", true}, {"", true}, {std::nullopt, false}};
  for (const auto& [settings, keeps] : kCases) {
    saveManualConnectionData({named("office")}, kSavedComputers);
    saveUserConnectionData({{"account", "computers"}}, kDiscoveredComputers);
    saveUserDataToDatastore("1234", kPasscode);
    QFile::remove(platform::defaults::filePath());
    if (settings) platform::writeFileAtomically(platform::defaults::filePath(), *settings);
    // Has the settings read anew from the file that was just changed.
    profile_.restart();

    checkForLaunchAfterDelete();
    for (const char* key : {kSavedComputers, kDiscoveredComputers, kPasscode}) {
      EXPECT_EQ(getUserDataFromDatastore(key).isValid(), keeps) << key;
    }
  }
  // Collected once after the loop: the three rounds together give a single report.
  EXPECT_THAT(problems(), ElementsAre(HasSubstr("settings could not be read")));
}

TEST(CurrentHost, AnotherPortOrPeerIsAnotherComputer) {
  const ConnectionLoginInfo current{
      .host = "127.0.0.1", .username = "u", .port = 1234, .peer = "a"};
  clearCurrentHost();
  // While no host is set, nothing counts as another computer.
  EXPECT_FALSE(isAnotherComputer(current));
  setCurrentHost(current);
  EXPECT_FALSE(isAnotherComputer(current));

  using Change = void (*)(ConnectionLoginInfo&);
  // Each function changes one field, which shows that any of the five alone makes it another
  // computer. The type is spelled out because each lambda has its own, and only the conversion to
  // a function pointer lets them share a list.
  for (const Change change : std::initializer_list<Change>{
           [](auto& info) { info.host = "other"; }, [](auto& info) { info.username = "v"; },
           [](auto& info) { info.port = 1235; }, [](auto& info) { info.peer = "b"; },
           [](auto& info) { info.isVnc = true; }}) {
    ConnectionLoginInfo other = current;
    change(other);
    EXPECT_TRUE(isAnotherComputer(other));
  }
  clearCurrentHost();
}

}  // namespace
}  // namespace zerb
