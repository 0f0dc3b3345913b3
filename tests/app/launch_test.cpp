/*
 * Starts the application inside the test process, works it through its visible controls, and
 * checks what reaches the settings, the saved data, the screen and the servers. A typical test
 * settles a profile first, because a launch reads what is stored there, then launches, taps or
 * hands over a file, and looks at the result. Launching again within a test stands for the next
 * start over the same profile, which is how lasting effects are told from passing ones. Local
 * servers stand behind the saved computers and connection files, so a connection count or the
 * recorded bytes show which computer was really contacted. Whatever depends on a server is waited
 * for by spinning the event loop before it is checked.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <functional>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/text.h"
#include "model/connection_store.h"
#include "model/counters.h"
#include "model/settings_access.h"
#include "platform/command_line.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "support/app/app_test.h"
#include "support/desktop_servers.h"
#include "support/nginx.h"
#include "support/scripted_server.h"
#include "ui/tab_bar_controller.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;
using testing::ElementsAre;

// Adds a view of the tab bar to the shared application fixture. Both helpers ask the running
// application anew at each call, so they follow a relaunch or a change of tab bar.
class Launch : public test::AppTest {
 protected:
  QStringList tabTitles() {
    QStringList titles;
    for (const ui::ViewControllerPtr& tab : app().tabBarControl()->viewControllers())
      titles.append(tab->tabBarItem()->title());
    return titles;
  }
  int selectedTab() { return app().tabBarControl()->selectedIndex(); }
};

// The performance flags in the client information of an unencrypted connection. They follow the
// client's name, which comes last in place of a folder, the time zone and the session number.
uint32_t performanceFlags(const std::string& fromClient) {
  // These are byte counts: 172 for the time zone and 4 for the session number, 176 to skip between
  // the name and the flags.
  constexpr size_t kTimeZoneAndSession = 172 + 4;
  // The explicit length takes in the terminating zero, which a plain string_view would drop. The
  // 11 letters and the zero make 12 units, or 24 bytes in UTF-16.
  const Bytes name = toUtf16le(std::string_view("tessaravund", sizeof "tessaravund"));
  // The length goes in front as two bytes, so the pattern is 26 bytes long and a bare occurrence
  // of the name without that count does not match.
  const Bytes counted = ByteWriter().u16le(name.size()).bytes(name).take();
  // The search runs from the end because the name can stand earlier in the stream too, and the
  // flags follow its last place. With a match at offset 1000 they are read at 1000 + 26 + 176 =
  // 1202.
  const size_t found = fromClient.rfind(asText(counted));
  return ByteReader(asBytes(fromClient))
      .at(found + counted.size() + kTimeZoneAndSession, 4)
      .u32le();
}

TEST_F(Launch, AnEmptyProfileGetsItsDefaultsAndKeepsTheUsersChoices) {
  // Nothing is settled beforehand, so the values below can come only from this launch. They are
  // compared as the stored text, where a switch is YES or NO.
  launch();
  EXPECT_EQ(getSettingsItem(setting::kFullScreen), "YES");
  EXPECT_EQ(getSettingsItem(setting::kSoundQuality), "0");
  EXPECT_EQ(getSettingsItem(setting::kTransmitStats), "NO");
  EXPECT_THAT(tabTitles(), ElementsAre("My Computers", "Settings", "Help", "Downloads"));

  // The choice is the opposite of the default, so the second launch would show it if defaults were
  // written over values that already exist.
  setSettingsBool(false, setting::kFullScreen);
  launch();
  EXPECT_FALSE(getSettingsBool(setting::kFullScreen));
}

TEST_F(Launch, AnUnreadableKeychainIsNotTakenForANewUser) {
  test::settleProfile({test::localComputer(ConnectionKind::Rdp, "Desk", 3389)});
  // The damage comes after the profile is settled, so the launch meets an established profile in
  // which just this file cannot be read.
  platform::writeFileAtomically(platform::dataFolder() + "/keychain.items", "damaged");
  for (const test::Form form : {test::kTabletLandscape, test::kPhonePortrait}) {
    launch(form);
    test::settle();
    // The second pass may have no prompt to answer, so the answer depends on one being in front.
    // Answering without the check would tie the test to the order of the forms.
    if (ui::Prompt::front()) answer("OK");  // The problem is told once in a process.
    EXPECT_TRUE(sees("Settings"));
  }
}

TEST_F(Launch, HomeAndSessionTabsEachKeepTheirSelection) {
  test::settleProfile({test::localComputer(ConnectionKind::Rdp, "Desk", 3389)});
  launch();
  tap("Settings");
  // Home is left with Settings, index 1, selected. The session bar has not been used yet and must
  // start at its own index 0 rather than take over that 1.
  app().setActiveTabBar(TabBarMode::SessionFiles);
  EXPECT_THAT(tabTitles(), ElementsAre("Files", "Programs", "Windows", "Search", "Downloads"));
  EXPECT_EQ(selectedTab(), 0);
  tap("Downloads");
  // Setting the mode that is already active must change nothing. If it stored or restored a
  // selection carelessly, the 4 of Downloads or the 1 of Settings would be lost by the repeated
  // calls here.
  app().setActiveTabBar(TabBarMode::SessionFiles);
  app().setActiveTabBar(TabBarMode::Home);
  app().setActiveTabBar(TabBarMode::Home);
  EXPECT_EQ(selectedTab(), 1);
  app().setActiveTabBar(TabBarMode::SessionFiles);
  EXPECT_EQ(selectedTab(), 4);
}

TEST_F(Launch, ChangedSettingsReachTheNextSessionWithoutARestart) {
  // Without encryption the client information crosses the wire in the clear, which
  // performanceFlags needs to find the name in it.
  test::RdpServer server({.security = test::RdpOptions::Security::None});
  test::TcpTap wire(server.port());
  // The saved computer points at the tap's port, not the server's, so that the traffic passes
  // through the tap and is recorded.
  test::settleProfile({test::localComputer(ConnectionKind::Rdp, "Desk", wire.port())});
  launch();
  const auto runSession = [&] {
    // The tap keeps adding to one record over all connections. Remembering its length before
    // connecting lets the lambda return this session's bytes alone, so the second result cannot
    // contain the first one's flags.
    const size_t before = wire.fromClient().size();
    openComputer("Desk");
    EXPECT_TRUE(test::spinUntil([&] { return isInSession(); }));
    disconnect();
    return wire.fromClient().substr(before);
  };
  const std::string first = runSession();
  EXPECT_EQ(performanceFlags(first), 0x0Fu);
  // The sound channel is not even asked for while the quality is at its default of 0.
  EXPECT_EQ(first.find("rdpsnd"), std::string::npos);

  tap("Settings");
  auto* sound = find<ui::Slider>("Remote Sound");
  tapAt(sound, {sound->width() * 3 / 5, sound->height() / 2});
  tap(find<ui::Switch>("Wallpaper"));
  tap(find<ui::Switch>("Font Smoothing"));
  tap("My Computers");
  // No launch stands between the two sessions, so the new values must be read when the session
  // starts. Wallpaper clears the bit 0x01 that disables it, and font smoothing sets 0x80: 0x0F
  // becomes 0x0E, then 0x8E.
  const std::string second = runSession();
  EXPECT_EQ(performanceFlags(second), 0x8Eu);
}

TEST_F(Launch, AFileHandedOverDuringASessionIsRefused) {
  test::VncServer server;
  test::settleProfile({test::localComputer(ConnectionKind::Vnc, "Desk", server.port())});
  launch();
  openComputer("Desk");
  ASSERT_TRUE(test::spinUntil([&] { return isInSession(); }));
  // The test makes no file at this path, yet the message expected is the one about the running
  // session, so the session is considered before the file is.
  app().takeOver("/nowhere/other.rdp");
  EXPECT_EQ(alertMessage(), localized("REMOTE_SESSION_IN_PROGRESS"));
  answer("OK");
  EXPECT_TRUE(isInSession());
}

TEST_F(Launch, AFileThatCannotBeOpenedLeavesNoCopyByAnyRoad) {
  const QString file = profile.path() + "/pwonly.rdp";
  // The file has a password line but no address, so there is no computer to connect to.
  platform::writeFileAtomically(file, "tessaravund password:s:X\n");
  test::settleProfile({});
  launch(test::kPhonePortrait, file);
  // The launch above is road 0 and already has its alert coming. Road 1 hands the same file to the
  // running program, and both must end in the same refusal.
  for (int road = 0; road < 2; ++road) {
    if (road == 1) app().takeOver(file);
    ASSERT_TRUE(test::spinUntil([&] { return alert() != nullptr; })) << road;
    EXPECT_EQ(alert()->title(), "Cannot Open Connection File");
    answer("OK");
  }
  // Checked once after both roads, so a copy left by either of them would be found.
  EXPECT_FALSE(QFileInfo::exists(platform::inboxFolder()));
}

// A connection file that names the computer behind this server.
QByteArray naming(const test::ScriptedServer& server) {
  return "full address:s:127.0.0.1\nserver port:i:" + QByteArray::number(server.port()) + '\n';
}

// A path names its own file, even in another folder called Documents: never the one of the same
// name among the program's own.
TEST_F(Launch, AFileInAnyDocumentsFolderOpensItselfOrNothing) {
  // Neither server has to answer: the count of connections is enough to tell which of the two
  // files was opened.
  const test::ScriptedServer own(test::ScriptedServer::staySilent);
  const test::ScriptedServer namesake(test::ScriptedServer::staySilent);
  test::settleProfile({});
  platform::writeFileAtomically(platform::documentsFolder() + "/office.rdp", naming(namesake));
  const QString file = profile.path() + "/home/Documents/office.rdp";
  // The file asked for starts out unusable while its namesake in the program's Documents is good,
  // so falling back to the namesake would show as a connection instead of an alert.
  platform::writeFileAtomically(file, "tessaravund password:s:X\n");
  launch(test::kPhonePortrait, file);
  for (int road = 0; road < 2; ++road) {
    if (road == 1) app().takeOver(file);
    ASSERT_TRUE(test::spinUntil([&] { return alert() != nullptr; })) << road;
    EXPECT_EQ(alert()->title(), localized("BAD_RDP_FILE_TITLE"));
    answer("OK");
  }
  // The same path now holds a usable file. It must be read afresh and lead to its own server, with
  // the namesake still untouched.
  platform::writeFileAtomically(file, naming(own));
  app().takeOver(file);
  ASSERT_TRUE(test::spinUntil([&] { return own.connectionCount() == 1; }));
  EXPECT_EQ(namesake.connectionCount(), 0);
  disconnect();
}

// A name is never decoded into another: a refused file whose name, decoded, would be a way into
// Documents opens nothing, given as a path or as a file URL, and a file of Documents with an escape
// in its name opens itself. A file URL comes to the program as the path that it decodes to, once,
// whether it names no host or localhost; one that holds %00 anywhere names no file at all, not even
// by what follows its Documents/.
TEST_F(Launch, AFileIsOpenedByTheNameItSpellsNeverByItsDecoding) {
  const test::ScriptedServer own(test::ScriptedServer::staySilent);
  const test::ScriptedServer namesake(test::ScriptedServer::staySilent);
  // Runs the argument through the real command line parser, so the test uses the reference that
  // the program would receive, with a file URL already turned into a path.
  const auto asProgramGets = [](const QString& argument) {
    return platform::parseCommandLine({argument}).options.launchReference;
  };
  // The URL is put together by hand so that the host keeps the letter case given. The path has its
  // percent signs escaped: x%41.rdp becomes x%2541.rdp, which gives the file's true name back when
  // decoded once.
  const auto urlOf = [](const QString& path, const QString& host = {}) {
    return "file://" + host + QUrl::fromLocalFile(path).path(QUrl::PrettyDecoded);
  };
  test::settleProfile({});
  const QString documents = platform::documentsFolder();
  platform::writeFileAtomically(documents + "/office.rdp", naming(namesake));
  // This is the name that x%41.rdp would have after one decoding too many, so opening it shows up
  // as a connection to the namesake's server.
  platform::writeFileAtomically(documents + "/xA.rdp", naming(namesake));
  platform::writeFileAtomically(documents + "/x%41.rdp", naming(own));
  const QString downloads = profile.path() + "/home/Downloads";
  platform::writeFileAtomically(downloads + "/office.rdp", naming(namesake));
  // The relative path climbs out of Downloads and down into Documents. With its slashes written as
  // %2F it becomes a single legal file name, which turns back into that path only if somebody
  // decodes it.
  const QString way = QDir(downloads).relativeFilePath(documents + "/office.rdp");
  const QString refused = downloads + '/' + QString(way).replace('/', "%2F");
  platform::writeFileAtomically(refused, "notes for Monday\n");
  const QString url = urlOf(refused);
  // Guards the premise: the URL must hold the escaped percent sign, so that one decoding yields
  // the refused file's name and a second would yield the way into Documents.
  ASSERT_TRUE(url.contains("..%252F")) << qPrintable(url);
  // Decoded, %00 is a zero character. Code that stops reading there would see the good office.rdp
  // in front of it and open that.
  const QString cut = urlOf(documents + "/office.rdp") + "%00x.rdp";
  const QString cutOutside = urlOf(downloads + "/office.rdp", "LocalHost") + "%00x.rdp";
  const QString cutBefore = "file:///tmp/x%00/Documents/office.rdp";
  const QString cutBeforeLocal = "FILE://LocalHost/tmp/x%00/Documents/office.rdp";
  // QUrl finds no valid host here, and would give the path alone.
  const QString cutHost = "file://x%00" + urlOf(documents + "/office.rdp").mid(7);
  const QString cutHostOutside = "file://x%00" + urlOf(downloads + "/office.rdp").mid(7);
  // The scheme begins with the letters of file but is another one, so a test of the first four
  // letters alone would wrongly accept it.
  const QString otherScheme = "files://" + QUrl::fromLocalFile(documents).path() + "/office.rdp";

  using Road = std::function<void(const QString&)>;
  // Each road is paired with the references to send down it, some as raw URLs and some as the
  // parser leaves them. The capital FILE shows that the scheme's letter case makes no difference
  // to the refusal.
  const std::pair<Road, QStringList> refusals[] = {
      {[&](const QString& reference) { launch(test::kPhonePortrait, reference); },
       {refused, asProgramGets(url), asProgramGets(cut), asProgramGets(cutOutside),
        asProgramGets(cutBefore), asProgramGets(cutHost), asProgramGets(cutHostOutside)}},
      // As the hand-over line brings it, whether this program sent it or another.
      {[&](const QString& reference) { app().takeOver(reference); },
       {refused, url, "FILE" + url.mid(4), otherScheme, cut, cutOutside, asProgramGets(cut),
        asProgramGets(cutOutside), cutBefore, cutBeforeLocal, cutHost, asProgramGets(cutBefore),
        asProgramGets(cutBeforeLocal), asProgramGets(cutHostOutside)}},
      // As the list and the Downloads list give it.
      {[&](const QString& reference) { app().launchFromWeb(reference); },
       {cut, asProgramGets(cut), cutBefore, cutBeforeLocal, cutHost, asProgramGets(cutHost)}},
  };
  for (const auto& [road, references] : refusals) {
    for (const QString& reference : references) {
      road(reference);
      // The alert has to be answered before the next reference is tried, or the one still open
      // would satisfy the next wait.
      ASSERT_TRUE(test::spinUntil([&] { return alert() != nullptr; })) << qPrintable(reference);
      EXPECT_EQ(alert()->title(), localized("BAD_RDP_FILE_TITLE"));
      answer("OK");
    }
  }
  // Lets events still under way finish, so that a late connection to the namesake is counted
  // before the check for zero.
  test::settle();
  EXPECT_EQ(namesake.connectionCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(platform::inboxFolder()));

  // The name mixes spaces, accents and characters that need two UTF-16 units with a literal %41,
  // so a wrong encoding or a second decoding on the way would miss the file.
  const QString good = downloads + QString::fromUtf8("/Büro 文件 𠀀 😀 100%41.rdp");
  platform::writeFileAtomically(good, naming(own));
  const std::function<void()> opens[] = {
      [&] { app().launchFromWeb(documents + "/x%41.rdp"); },
      [&] { app().takeOver(asProgramGets(urlOf(documents + "/x%41.rdp"))); },
      [&] { app().takeOver(asProgramGets(urlOf(good))); },
      [&] { app().launchFromWeb(urlOf(documents + "/x%41.rdp", "localhost")); },
      [&] { app().takeOver(asProgramGets(urlOf(documents + "/x%41.rdp", "LOCALHOST"))); },
      [&] { app().takeOver(asProgramGets(urlOf(good, "localhost"))); },
      [&] { launch(test::kPhonePortrait, asProgramGets(urlOf(good, "LocalHost"))); },
  };
  // The count runs on over the whole list: the first way in must bring it to 1 and the seventh to
  // 7. An exact match also catches a file that is opened twice.
  for (int road = 0; road < std::ssize(opens); ++road) {
    opens[road]();
    ASSERT_TRUE(test::spinUntil([&] { return own.connectionCount() == road + 1; })) << road;
    disconnect();
  }
  EXPECT_EQ(namesake.connectionCount(), 0);
}

// Each of these the session start refuses, with the alert that it gives any computer like it. So
// nothing of the file is kept or remembered, whether it is opened at launch, handed over by a
// second start, or opened from Documents by the list itself.
TEST_F(Launch, AFileWhoseComputerTheStartRefusesLeavesNothingBehind) {
  const QByteArray host = "full address:s:127.0.0.1\n";
  // A million bytes, far over the limit of 255 that the alert names.
  const QByteArray huge(1000 * 1000, 'x');
  const auto tooLong = [](const char* text) {
    return localized("CONNECTION_TEXT_TOO_LONG", {localized(text), "255"});
  };
  // The user stands beside the content because the check for a stored password needs both the
  // address and the user name that the file gave.
  const struct {
    QByteArray content;
    QString alert;
    QString user;
  } cases[] = {
      {"full address:s:\n", localized("NO_HOST_NAME_FOUND_ERROR"), ""},
      {"full address:s:   \nusername:s:u", localized("NO_HOST_NAME_FOUND_ERROR"), "u"},
      {"full address:s:127.0.0.1:3389\n", localized("Error_MSG_Column_Found_In_URL"), ""},
      {host + "username:s:" + huge, tooLong("CONNECTION_TEXT_USER_NAME"), huge},
      {host + "username:s:u\ntessaravund password:s:" + huge, tooLong("CONNECTION_TEXT_PASSWORD"),
       "u"},
      {host + "username:s:v\ndomain:s:" + huge, tooLong("CONNECTION_TEXT_DOMAIN"), "v"},
  };
  test::settleProfile({});
  // A start from a file puts no welcome in its way, refused or not.
  setSettingsBool(true, setting::kShowInfoPage);
  const QString keychainFile = platform::dataFolder() + "/keychain.items";
  // Measured once the profile is settled, as the size to which the file must still have after all
  // the refusals.
  const qsizetype keychainSize = platform::readWholeFile(keychainFile).data.size();
  const QString outside = profile.path() + "/elsewhere/file.rdp";
  const QString inside = platform::documentsFolder() + "/file.rdp";
  for (const auto& each : cases) {
    // Cut to 40 characters, since some of the contents run to a million.
    SCOPED_TRACE(each.content.left(40).toStdString());
    platform::writeFileAtomically(outside, each.content);
    platform::writeFileAtomically(inside, each.content);
    launch(test::kTabletLandscape, outside);
    // The launch with the outside file is road 0, so the loop starts by waiting for its alert and
    // opens nothing itself until road 1.
    for (int road = 0; road < 3; ++road) {
      if (road == 1) app().takeOver(outside);
      if (road == 2) app().launchFromWeb(inside);
      ASSERT_TRUE(test::spinUntil([&] { return alert() != nullptr; })) << road;
      EXPECT_EQ(alertMessage(), each.alert) << road;
      answer("OK");
      // A session or a welcome page that came up after the alert would have time to appear before
      // it is looked for.
      test::settle();
      EXPECT_FALSE(isInSession()) << road;
      EXPECT_FALSE(sees(localized("INFO_PAGE_SHOW_NEXT_TIME"))) << road;
    }
    EXPECT_FALSE(QFileInfo::exists(platform::inboxFolder()));
    EXPECT_FALSE(
        getSessionPassword(QString::fromUtf8(each.content.mid(15).split('\n')[0]), each.user));
    EXPECT_EQ(getSettingsItem(setting::kLastHost), std::nullopt);
  }
  // The program ends before the file is measured again, so anything written on the way out counts
  // too.
  quit();
  EXPECT_EQ(platform::readWholeFile(keychainFile).data.size(), keychainSize);
  // After all the refusals an ordinary computer can still be saved.
  EXPECT_TRUE(saveManualConnectionData({std::make_shared<UserConnectionEntry>(
                                           test::localComputer(ConnectionKind::Rdp, "Desk", 3389))},
                                       store_key::kSavedComputers));
}

TEST_F(Launch, StatisticsGoOutOnceADayAndOnlyWithConsentAndAService) {
  test::Nginx service({.postPaths = {"/upload/iphone"}});
  TestClock clock;
  test::settleProfile({});
  // The event is counted with consent on, and the argument then sets what the next launch finds.
  // The 25 hours put that launch past a full day.
  const auto countAndStartNextDay = [&](bool consent) {
    setSettingsBool(true, setting::kTransmitStats);
    Counters::increment("an-event");
    test::settle();
    setSettingsBool(consent, setting::kTransmitStats);
    clock.advance(25h);
    launch();
    test::settle();
  };
  // The first start has consent but no service, and the next has a service but no consent. Neither
  // may send or drop the counts, so the third start sends one event from each round, the 3 at the
  // end of the body.
  countAndStartNextDay(true);
  profile.setService("statistics", QString::fromStdString(service.url()));
  countAndStartNextDay(false);
  countAndStartNextDay(true);
  ASSERT_TRUE(test::spinUntil([&] { return !service.requests().empty(); }));
  EXPECT_TRUE(Counters::stats().isEmpty());

  // The clock has not moved since the last launch, so this count must stay behind and the service
  // must still have seen a single request.
  Counters::increment("later");
  launch();
  test::settle();
  EXPECT_FALSE(Counters::stats().isEmpty()) << "a second start on the same day sends nothing";
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].body, "data=%7B%22counters%22%3A%7B%22an%2Devent.Phone." +
                                            platform::systemVersion().toStdString() +
                                            "%22%3A3%7D%7D");
}

TEST_F(Launch, ErasingFromTheSettingsEmptiesTheListForGood) {
  test::settleProfile({test::localComputer(ConnectionKind::Rdp, "Desk", 3389)});
  launch();
  tap("Settings");
  tap("Erase All");
  answer("OK");
  // A new launch builds the list from what is stored, so a computer removed from the screen alone
  // would come back here.
  launch();
  EXPECT_FALSE(sees("Desk"));
  EXPECT_TRUE(getManualConnectionData(store_key::kSavedComputers).empty());
}

// The windows on the second screen.
QList<QWidget*> mirrors() {
  // Found by title among all top-level windows. The list is empty when no second screen is in use.
  QList<QWidget*> found;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->windowTitle() == localized("EXTERNAL_SCREEN_TITLE")) found.append(window);
  return found;
}

TEST_F(Launch, ASecondScreenMirrorsTheSessionOnlyWhenAllowedAndAsked) {
  // Asks anew at each call, since a launch may replace the window. For an empty list value(0)
  // gives a null pointer, which the checks for no window rely on.
  const auto mirror = []() { return mirrors().value(0); };
  const auto colourAt = [&](int x, int y) { return mirror()->grab().toImage().pixelColor(x, y); };
  test::VncServer server;
  server.desktop().paint(test::solidPicture(640, 480, 0xFF00FF));
  test::settleProfile({test::localComputer(ConnectionKind::Vnc, "Desk", server.port())});
  launch();
  EXPECT_FALSE(mirror());

  // The permission outlives a launch, so it is withdrawn right after the one that needs it. A
  // failed assertion further down then cannot leave it on for other tests, and the window already
  // made stays.
  platform::setExternalScreenAllowed(true);
  launch();
  platform::setExternalScreenAllowed(false);
  ASSERT_TRUE(mirror());
  EXPECT_EQ(mirror()->screen()->name(), "external");
  const QColor idle = colourAt(640, 10);
  openComputer("Desk");
  ASSERT_TRUE(test::spinUntil([&] { return isInSession(); }));
  // Being in a session is not enough: the second screen keeps its idle look until mirroring is
  // asked for in the menu.
  EXPECT_EQ(colourAt(640, 10), idle);

  tap("Session menu");
  answer("Turn External Monitor On");
  EXPECT_TRUE(test::spinUntil([&] { return colourAt(640, 10) == QColor(Qt::magenta); }));
  // This point lies to the left of the picture. Black there means that the 640 by 480 desktop was
  // not stretched over the whole width.
  EXPECT_EQ(colourAt(100, 360), QColor(Qt::black)) << "the desktop keeps its shape";
  disconnect();
  EXPECT_EQ(colourAt(640, 10), idle);
}

TEST_F(Launch, AScreenAttachedDuringMirroringGetsAFreshIdleWindowAndTheSessionHears) {
  const auto colourAt = [](int x, int y) {
    return mirrors().value(0)->grab().toImage().pixelColor(x, y);
  };
  test::VncServer server;
  server.desktop().paint(test::solidPicture(640, 480, 0xFF00FF));
  test::settleProfile({test::localComputer(ConnectionKind::Vnc, "Desk", server.port())});
  platform::setExternalScreenAllowed(true);
  launch();
  platform::setExternalScreenAllowed(false);
  ASSERT_EQ(mirrors().size(), 1);
  const QColor idle = colourAt(640, 10);
  openComputer("Desk");
  ASSERT_TRUE(test::spinUntil([&] { return isInSession(); }));
  tap("Session menu");
  answer("Turn External Monitor On");
  ASSERT_TRUE(test::spinUntil([&] { return colourAt(640, 10) == QColor(Qt::magenta); }));

  // The QPointer turns null when its window is destroyed, so the old window can be told from a new
  // one with the same title.
  const QPointer<QWidget> before = mirrors().value(0);
  // The signal is sent by hand for a screen that already exists, in place of plugging one in. The
  // checks follow without a wait, so the old window must be gone by the time the handlers return.
  emit qGuiApp->screenAdded(before->screen());
  EXPECT_TRUE(before.isNull()) << "the window of the earlier set-up is replaced";
  ASSERT_EQ(mirrors().size(), 1);
  EXPECT_EQ(mirrors()[0]->screen()->name(), "external");
  EXPECT_EQ(colourAt(640, 10), idle);
  // The menu must offer to turn the monitor on once more. Had the session not heard of the new
  // window, it would still take itself to be mirroring.
  tap("Session menu");
  answer("Turn External Monitor On");
  EXPECT_TRUE(test::spinUntil([&] { return colourAt(640, 10) == QColor(Qt::magenta); }));
  disconnect();
}

TEST_F(Launch, Screenshots) {
  // No server is started, because nothing here connects. The two entries put both kinds of
  // computer in the pictures of the list.
  test::settleProfile({test::localComputer(ConnectionKind::Rdp, "Office PC", 3389),
                       test::localComputer(ConnectionKind::Vnc, "Studio", 5900)});
  for (const test::Form form : test::kAllForms) {
    // The pass before ended on Downloads, so this launch is what brings the list back for the
    // first picture of the next form.
    launch(form);
    screenshot("home");
    tap("Settings");
    screenshot("home-settings");
    tap("Downloads");
    screenshot("home-downloads");
  }
}

}  // namespace
}  // namespace zerb
