/*
 * Checks how the platform layer writes, reads and refuses data that outlives a run or comes from
 * outside: property lists, settings, command lines, files, the inbox, and addresses handed to
 * other programs. The tests do not build on each other. Those that need a folder or settings first
 * make a TestProfile, which the free functions then use without being told. Its restart() stands
 * for a new start of the program, so what is read afterwards must come from the disk.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <QLocale>
#include <QPoint>
#include <climits>

#include "platform/command_line.h"
#include "platform/defaults.h"
#include "platform/files.h"
#include "platform/openers.h"
#include "platform/profile.h"
#include "platform/property_list.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "platform/text_values.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(PropertyList, RoundTripsEveryTypeAndRefusesTheRest) {
  // Each value is one that a careless writer would lose: a character outside the 16-bit range, an
  // empty key, an integer beyond 32 bits, a fraction with no exact binary form, and bytes with a
  // NUL, which need their length of 2.
  const QVariantMap value = {
      {"text", "Büro 🖥"},
      {"", QString("")},
      {"list", QVariantList{true, -7LL, 1LL << 40, 0.1, QByteArray("\0\xFF", 2), QVariantMap()}}};
  const std::optional<QByteArray> data = toPropertyList(value);
  ASSERT_TRUE(data && data->startsWith("bplist00"));
  EXPECT_EQ(fromPropertyList(*data), QVariant(value));

  // A type that the format lacks must fail the whole list, even when nested, rather than be
  // dropped from it.
  EXPECT_FALSE(toPropertyList(QVariantList{QPoint()}));
  EXPECT_FALSE(toPropertyList(QString::fromUtf8("a\0b", 3)));
  // Every shorter beginning of the data, from no bytes to all but the last, must be refused. A
  // binary property list ends with the trailer that says where its objects are, so any cut damages
  // it.
  for (qsizetype size = 0; size < data->size(); ++size) {
    EXPECT_FALSE(fromPropertyList(data->left(size))) << size;
  }
}

TEST(TextValues, ReadFlagsAndLeadingIntegers) {
  // Reading stops at the first character that does not fit: "0x1" gives 0 and is false, "1280px"
  // gives 1280. Sign and leading zeros are passed over, so "-003" is true and -3. Numbers out of
  // range stop at the limits of int instead of wrapping round.
  const std::tuple<QString, bool, int> kCases[] = {
      {"YES", true, 0},
      {"  yes", true, 0},
      {"t", true, 0},
      {"NO", false, 0},
      {"", false, 0},
      {"0x1", false, 0},
      {"-003", true, -3},
      {"1280px", true, 1280},
      {"(Auto)", false, 0},
      {"99999999999999999999", true, INT_MAX},
      {"-99999999999", true, INT_MIN},
  };
  for (const auto& [text, flag, number] : kCases) {
    EXPECT_EQ(boolValue(text), flag) << qPrintable(text);
    EXPECT_EQ(intValue(text), number) << qPrintable(text);
  }
}

TEST(Defaults, SurviveARestartAndReadAsTextInAnyLocale) {
  test::TestProfile profile;
  // German writes a decimal comma, so a number turned into text by the locale would read
  // "1798300000,25" below.
  QLocale::setDefault(QLocale::German);
  defaults::set("flag", "YES");
  defaults::set("flag", false);
  defaults::set("time", 1798300000.25);
  defaults::set("gone", 1);
  defaults::remove("gone");

  profile.restart();
  EXPECT_EQ(defaults::text("flag"), "0");
  EXPECT_EQ(defaults::text("time"), "1798300000.25");
  EXPECT_EQ(defaults::number("time"), 1798300000.25);
  EXPECT_EQ(defaults::text("gone"), std::nullopt);
  // The default locale belongs to the whole process and would otherwise stay German for the tests
  // that follow.
  QLocale::setDefault(QLocale::system());
}

TEST(Defaults, AnUnreadableFileIsKeptUntilItIsEmptied) {
  test::TestProfile profile;
  writeFileAtomically(defaults::filePath(), "damaged");
  EXPECT_TRUE(defaults::isUnreadable());
  // False says that nothing was saved. The value still holds for this run, as the next line shows,
  // while the damaged file keeps its bytes.
  EXPECT_FALSE(defaults::set("key", "value"));
  EXPECT_EQ(defaults::text("key"), "value");
  EXPECT_EQ(readWholeFile(defaults::filePath()).data, "damaged");

  // An empty file counts as no settings, not as damage, so saving works again from here on.
  writeFileAtomically(defaults::filePath(), "");
  profile.restart();
  EXPECT_TRUE(defaults::set("key", "value"));
  profile.restart();
  EXPECT_FALSE(defaults::isUnreadable());
}

TEST(Strings, TheTableIsSoundAndAMissingKeyIsNoted) {
  EXPECT_THAT(stringTableProblems(), IsEmpty());
  // Drops the keys noted by earlier tests in this process, so that the list below holds only this
  // test's key.
  takeMissingStringKeys();
  EXPECT_EQ(localized("LABEL_FOR_OK"), "OK");
  EXPECT_EQ(localized("no such key"), "no such key");
  EXPECT_THAT(takeMissingStringKeys(), ElementsAre("no such key"));
  // The first argument contains "%@" itself and must not be filled in a second time. "%%" becomes
  // one percent sign, while "%3D" and the lone one at the end stay as they are.
  EXPECT_EQ(formatText("%@ is %d%%, a%3Db%", {"%@", "5"}), "%@ is 5%, a%3Db%");
}

TEST(CommandLine, MakesPathsAbsoluteAndRefusesNonsense) {
  const LaunchOptions options =
      parseCommandLine({"--device", "phone", "--profile=p", "--external-screen", "a b.rdp"})
          .options;
  EXPECT_EQ(options.device, DeviceKind::Phone);
  EXPECT_EQ(options.profileFolder, QDir::current().filePath("p"));
  EXPECT_TRUE(options.externalScreen);
  EXPECT_EQ(options.launchReference, QDir::current().filePath("a b.rdp"));
  EXPECT_EQ(parseCommandLine({"file:///x/a%20b.rdp"}).options.launchReference, "/x/a b.rdp");
  // Scheme and host are compared without regard to case, and localhost means this machine, so this
  // is a plain path too.
  EXPECT_EQ(parseCommandLine({"FILE://LocalHost/x/a%20b.rdp"}).options.launchReference,
            "/x/a b.rdp");
  EXPECT_EQ(parseCommandLine({"tessaravund://h/a.rdp"}).options.launchReference,
            "tessaravund://h/a.rdp");
  EXPECT_EQ(parseCommandLine({"--help"}).action, CommandLine::Action::ShowHelp);

  // A device that does not exist, an option without its value, an unknown option, and two files
  // where one is allowed.
  for (const QStringList& line :
       QList<QStringList>{{"--device", "watch"}, {"--profile"}, {"--what"}, {"a.rdp", "b.rdp"}}) {
    EXPECT_EQ(parseCommandLine(line).action, CommandLine::Action::Refuse);
  }
}

TEST(Files, AReplacedFileIsPrivateAndNothingIsLeftBesideIt) {
  test::TestProfile profile;
  const QString folder = dataFolder() + "/written";
  const QString outside = dataFolder() + "/outside";
  ASSERT_TRUE(writeFileAtomically(outside, "old"));
  // Writing to the link must change the file it points to, outside the folder, and leave the link
  // in place.
  ASSERT_TRUE(QDir().mkpath(folder) && QFile::link(outside, folder + "/link"));
  // Names as long as the file system allows, in letters of one, two and four bytes.
  const QStringList names = {"plain", "link", QString(NAME_MAX, 'n'),
                             QString(NAME_MAX / 2, u'\u00e9'),
                             QString::fromUtf8("\xF0\x9F\x96\xA5").repeated(NAME_MAX / 4)};
  // With a NAME_MAX of 255 the long names take 255, 2 * 127 = 254 and 4 * 63 = 252 bytes. A
  // temporary file named by adding to such a name would be too long to create.
  for (const QString& name : names) {
    SCOPED_TRACE(name.size());
    for (const QByteArray& content : {QByteArray("first"), QByteArray("second")}) {
      ASSERT_TRUE(writeFileAtomically(folder + '/' + name, content));
      EXPECT_EQ(readWholeFile(folder + '/' + name).data, content);
    }
    // stat follows links, so for "link" this is the mode of the file outside.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + '/' + name).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
  }
  EXPECT_TRUE(QFileInfo(folder + "/link").isSymLink());
  EXPECT_EQ(readWholeFile(outside).data, "second");
  EXPECT_THAT(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              testing::UnorderedElementsAreArray(names));
}

TEST(Profile, TheInboxKeepsEachFileOnceAndReplacesNone) {
  test::TestProfile profile;
  const QString first = keepInInbox("office.rdp", "one");
  EXPECT_EQ(first, inboxFolder() + "/office.rdp");
  EXPECT_EQ(keepInInbox("office.rdp", "one"), first);
  // Only the last part of the name counts, so a name with folders in it cannot lead out of the
  // inbox.
  EXPECT_EQ(keepInInbox("../../office.rdp", "one"), first);

  EXPECT_EQ(keepInInbox("office.rdp", "two"), inboxFolder() + "/office-1.rdp");
  EXPECT_EQ(readWholeFile(first).data, "one");
  EXPECT_EQ(readWholeFile(keepInInbox("office.rdp", "two")).data, "two");

  // With a plain file in its place the folder cannot be made, and the empty path tells the caller
  // that nothing was kept.
  QDir(inboxFolder()).removeRecursively();
  writeFileAtomically(inboxFolder(), "a file where the folder belongs");
  EXPECT_EQ(keepInInbox("office.rdp", "one"), "");
}

TEST(Services, AreEmptyUnlessSetToAWebAddress) {
  test::TestProfile profile;
  EXPECT_TRUE(serviceUrl(service::kStatistics, "/upload").isEmpty());
  // A name behind a '#' is a comment and must leave the service unset.
  profile.setService("# statistics", "http://commented.example");
  profile.setService(service::kHelpSite, "file:///etc");
  profile.setService(service::kReviewPage, "https://shop.example/?id=7");
  EXPECT_TRUE(serviceUrl(service::kStatistics).isEmpty());
  EXPECT_TRUE(serviceUrl(service::kHelpSite).isEmpty());
  EXPECT_EQ(serviceUrl(service::kReviewPage).toString(), "https://shop.example/?id=7");
  profile.setService(service::kStatistics, "http://stats.example/");
  // The slash that ends the address and the one that begins the path become one.
  EXPECT_EQ(serviceUrl(service::kStatistics, "/upload").toString(), "http://stats.example/upload");
}

TEST(Openers, PassOnlyWebAndMailAddressesAndNothingThatLooksLikeAnOption) {
  test::TestProfile profile;
  EXPECT_FALSE(openUrl(QUrl("file:///etc/passwd")));
  EXPECT_FALSE(openFile("--help"));
  EXPECT_FALSE(composeMail({.recipients = {"--attach"}}));
  EXPECT_TRUE(openUrl(QUrl("https://example.com/a b")));
  EXPECT_TRUE(composeMail({.subject = "$(id)", .attachments = {"/tmp/a b"}}));
  // Only the two accepted calls started a program; the three refused ones left no trace here. The
  // subject arrives as one argument, just as written, since no shell expands it.
  EXPECT_THAT(profile.startedPrograms,
              ElementsAre(ElementsAre("xdg-open", "https://example.com/a%20b"),
                          ElementsAre("xdg-email", "--utf8", "--subject", "$(id)", "--attach",
                                      "/tmp/a b")));
}

}  // namespace
}  // namespace zerb::platform
