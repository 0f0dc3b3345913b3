/*
 * Runs the keychain's calls against throwaway profiles: first the ordinary cases on both backends
 * alike, then a service that dies or stays locked and files that are damaged, left over or cut off
 * while being written. No call is handed a profile or a bus; each goes by the profile in force and
 * the bus address in the environment. A test therefore sets up both before its first store, which
 * also settles the backend for that profile. A failure must come back as unreadable, not as
 * absent.
 */
#include "platform/keychain.h"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>

#include "platform/defaults.h"
#include "platform/profile.h"
#include "support/qt/test_profile.h"
#include "support/session_services.h"

namespace zerb::platform::keychain {
namespace {

using testing::IsEmpty;
using testing::UnorderedElementsAre;

const ItemName kItem{.service = "computers", .account = "data"};
const ItemName kPassword{
    .service = "computers", .account = "data", .group = Group::SessionPassword};
constexpr char kBusVariable[] = "DBUS_SESSION_BUS_ADDRESS";

// A profile that has not chosen where to keep its secrets.
struct FreshProfile : test::TestProfile {
  FreshProfile() { QFile::remove(dataFolder() + "/keychain.backend"); }
};

class KeychainTest : public testing::TestWithParam<Backend> {
 protected:
  // The members, profile_ included, exist before this body runs, but no keychain call has been
  // made yet, so the bus address is still set in time. Nothing listens on the nonexistent path,
  // which leaves only the encrypted file to choose.
  KeychainTest() {
    if (GetParam() == Backend::SecretService) keyring_.emplace();
    bus_.emplace(kBusVariable, keyring_ ? keyring_->busAddress() : "unix:path=/nonexistent");
  }

  // Destroyed from the bottom up: the profile first, then the changed bus address, and last the
  // service that this address leads to.
  std::optional<test::SecretService> keyring_;
  std::optional<test::ScopedEnv> bus_;
  FreshProfile profile_;
};

INSTANTIATE_TEST_SUITE_P(, KeychainTest,
                         testing::Values(Backend::SecretService, Backend::EncryptedFile));

TEST_P(KeychainTest, StoresReplacesAndRemovesWithoutLeavingTheSecretInAFile) {
  // The length is given because of the NUL in second place: 1 + 1 + 11 bytes make 13. Without it
  // the array would end after one byte.
  const QByteArray secret("\xFF\0open sesame", 13);
  EXPECT_EQ(read(kItem).status, ReadStatus::Absent);
  ASSERT_TRUE(store(kItem, "first"));
  ASSERT_TRUE(store(kItem, secret));
  EXPECT_EQ(backend(), GetParam());
  EXPECT_EQ(read(kItem).data, secret);
  EXPECT_THAT(profile_.filesContaining("open sesame"), IsEmpty());

  // The same names in another group are another item, and may be empty.
  ASSERT_TRUE(store(kPassword, ""));
  ASSERT_TRUE(store({"höst/ü", "", Group::SessionPassword}, "other"));
  EXPECT_TRUE(read(kPassword).found());
  EXPECT_EQ(read({"höst/ü", "", Group::SessionPassword}).data, "other");
  // The same text, split differently between service and account, is another item, so the two may
  // not simply be run together into one name.
  EXPECT_EQ(read({"höst", "ü", Group::SessionPassword}).status, ReadStatus::Absent);
  EXPECT_TRUE(removeGroup(Group::SessionPassword));
  EXPECT_EQ(read(kPassword).status, ReadStatus::Absent);
  EXPECT_EQ(read(kItem).data, secret);

  EXPECT_TRUE(remove(kItem));
  EXPECT_TRUE(remove(kItem));
  EXPECT_EQ(read(kItem).status, ReadStatus::Absent);
}

TEST_P(KeychainTest, ProfilesDoNotSeeEachOther) {
  ASSERT_TRUE(store(kPassword, "mine"));
  {
    FreshProfile other;
    ASSERT_TRUE(store(kItem, "theirs"));
    EXPECT_EQ(read(kPassword).status, ReadStatus::Absent);
    EXPECT_TRUE(removeGroup(Group::SessionPassword));
  }
  // Puts the first profile in force again after the inner one. With the secret service both
  // profiles use the same keyring, so the inner removeGroup could have reached this password.
  profile_.restart();
  EXPECT_EQ(read(kPassword).data, "mine");
  EXPECT_EQ(read(kItem).status, ReadStatus::Absent);
}

TEST(Keychain, ALostServiceIsUnreadableAndNeverReplacedByTheFile) {
  test::SecretService keyring;
  const test::ScopedEnv bus(kBusVariable, keyring.busAddress());
  FreshProfile profile;
  ASSERT_TRUE(store(kItem, "kept"));

  keyring.kill();
  // If this came back as absent, a caller could take the secret for one never stored and ask for
  // it anew.
  EXPECT_TRUE(read(kItem).unreadable());
  EXPECT_FALSE(store(kItem, "new"));
  EXPECT_FALSE(remove(kItem));
  EXPECT_EQ(backend(), Backend::SecretService);

  keyring.start();
  EXPECT_EQ(read(kItem).data, "kept");
}

TEST(Keychain, AKeyringThatStaysLockedIsUnreadableAndNotEmpty) {
  const test::SecretService keyring;
  const test::ScopedEnv bus(kBusVariable, keyring.busAddress());
  FreshProfile profile;
  ASSERT_TRUE(store(kItem, "kept"));
  // The bus address set above leads dbus-send to this test's service. With --print-reply it waits
  // for the answer, so the lock is in force before the first read.
  test::run({{"dbus-send", "--print-reply", "--dest=org.freedesktop.secrets",
              "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
              "array:objpath:/org/freedesktop/secrets/collection/login"}});

  EXPECT_TRUE(read(kItem).unreadable());
  EXPECT_TRUE(read({.service = "unseen", .account = "data"}).unreadable())
      << "a locked keyring need not show what it holds";
  EXPECT_FALSE(store(kItem, "new"));
  EXPECT_FALSE(remove(kItem));
}

TEST(Keychain, ADamagedFileIsReportedAndLeftAsItIs) {
  using Damage = void (*)(QByteArray&);
  // A flipped bit, a file cut to 9 bytes or to none, a key that is wrong or one byte short, and a
  // backend name that does not exist. The last must not pass for a choice not yet made, or a store
  // could settle on a backend afresh.
  const std::pair<const char*, Damage> kCases[] = {
      {"keychain.items", [](QByteArray& data) { data[data.size() / 2] ^= 1; }},
      {"keychain.items", [](QByteArray& data) { data.truncate(9); }},
      {"keychain.items", [](QByteArray& data) { data.clear(); }},
      {"keychain.key", [](QByteArray& data) { data[0] ^= 1; }},
      {"keychain.key", [](QByteArray& data) { data.chop(1); }},
      {"keychain.backend", [](QByteArray& data) { data = "elsewhere"; }},
  };
  for (const auto& [name, damage] : kCases) {
    SCOPED_TRACE(name);
    test::TestProfile profile;
    ASSERT_TRUE(store(kItem, "kept"));
    const QString path = dataFolder() + '/' + name;
    EXPECT_FALSE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther));
    const QByteArray sound = readWholeFile(path).data;
    QByteArray damaged = sound;
    damage(damaged);
    writeFileAtomically(path, damaged);

    EXPECT_TRUE(read(kItem).unreadable());
    EXPECT_FALSE(store(kItem, "new"));
    EXPECT_FALSE(removeGroup(Group::Application));
    EXPECT_EQ(readWholeFile(path).data, damaged);

    writeFileAtomically(path, sound);
    EXPECT_EQ(read(kItem).data, "kept");
  }
}

TEST(Keychain, OpeningTheFileRemovesWhatAnInterruptedWriteLeftBesideIt) {
  test::TestProfile profile;
  ASSERT_TRUE(store(kItem, "kept"));
  const QString folder = dataFolder();
  ASSERT_TRUE(QDir(folder).mkpath("elsewhere"));
  const auto leave = [&folder](const QString& name) {
    ASSERT_TRUE(writeFileAtomically(folder + '/' + name, "sealed"));
  };
  // A leftover is the name of a keychain file, this mark and six letters. Among the others,
  // "backup", "before" and "broken" have six letters too, so only the missing mark tells them
  // apart; the rest have five or seven letters, a digit, a dot for the last dash, another file
  // name or another folder.
  const QString mark = ".tessaravund-unfinished-";
  const QStringList leftovers = {"keychain.items" + mark + "VwttkI",
                                 "keychain.key" + mark + "abcXYZ"};
  // The user's own copies, look-alikes, and names that an earlier version's writes may have left.
  const QStringList others = {"keychain.items.backup",
                              "keychain.items.before",
                              "keychain.key.broken",
                              "keychain.items.VwttkI",
                              "keychain.items" + mark + "Vwttk",
                              "keychain.items" + mark + "VwttkIx",
                              "keychain.items" + mark + "Vwt7kI",
                              "keychain.items" + mark.chopped(1) + ".VwttkI",
                              "keychain.itemsX" + mark + "VwttkI",
                              "notes.items" + mark + "VwttkI",
                              "elsewhere/keychain.items" + mark + "VwttkI"};
  for (const QString& name : leftovers + others) leave(name);

  EXPECT_EQ(read(kItem).data, "kept");
  for (const QString& name : leftovers)
    EXPECT_FALSE(QFileInfo::exists(folder + '/' + name)) << qPrintable(name);
  for (const QString& name : others)
    EXPECT_TRUE(QFileInfo::exists(folder + '/' + name)) << qPrintable(name);
  ASSERT_TRUE(store(kItem, "new"));
  EXPECT_EQ(read(kItem).data, "new");
}

TEST(Keychain, AProcessKilledWhileWritingLeavesTheOldOrTheNewValue) {
  test::TestProfile profile;
  // They differ in length and in letter, so a value that is cut short or mixed from two writes
  // equals neither.
  const QByteArray values[] = {QByteArray(500'000, 'a'), QByteArray(300'000, 'b')};
  const auto writeBoth = [](const QByteArray& value) {
    return store(kItem, value) && defaults::set("key", value);
  };
  ASSERT_TRUE(writeBoth(values[0]));

  for (int round = 1; round <= 12; ++round) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    // Only the child enters this loop, and it begins with the value that is not stored yet. It
    // leaves by _exit, which skips the clean-up that belongs to the parent.
    for (int turn = 1; writer == 0; ++turn) {
      if (!writeBoth(values[turn % 2])) _exit(1);
    }
    // From 2.3 ms in the first round to 27.6 ms in the twelfth.
    usleep(2300 * round);  // Whenever the blow falls, the outcome must be sound.
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);

    profile.restart();
    for (const QByteArray& value : {read(kItem).data, defaults::value("key").toByteArray()}) {
      ASSERT_TRUE(value == values[0] || value == values[1]) << "round " << round;
    }
    EXPECT_THAT(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden),
                UnorderedElementsAre("keychain.backend", "keychain.items", "keychain.key"))
        << "round " << round;
  }
}

}  // namespace
}  // namespace zerb::platform::keychain
