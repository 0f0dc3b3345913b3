// The peer-to-peer path in the whole application: a real chat server, and the stand-in companion in
// front of real desktop servers.
#include <gmock/gmock.h>

#include "agent/agent_protocol.h"
#include "agent/video_boost_data_handler.h"
#include "model/discovered_computers.h"
#include "p2p/proxy/video_boost_proxy.h"
#include "platform/strings.h"
#include "platform/timer.h"
#include "support/app/app_test.h"
#include "support/app/chat_account.h"
#include "support/app/file_screen_test.h"
#include "support/companion.h"
#include "support/desktop_servers.h"
#include "support/ports.h"
#include "support/relay_service.h"
#include "support/scripted_agent.h"
#include "support/scripted_server.h"

namespace zerb::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr char kComputer[] = "Study PC";

ConnectionList& computers() {
  return discoveredComputers().connectionArray();
}

// True when the data store holds a value under the key, so tests see what was really saved and not
// what the account object remembers.
bool isStored(const char* key) {
  return ConnectionManagerHelper::getUserDataFromDatastore(key).isValid();
}

[[nodiscard]] bool stateBecomes(LoginState state) {
  return spinUntil([=] { return discoveredComputers().loginState() == state; });
}

// Waits for an exact number of entries that are not offline. Offline entries stay in the list
// uncounted, so a wait for 0 also succeeds while saved computers are still shown.
[[nodiscard]] bool computersOnlineBecome(int count) {
  const auto isOnline = [](const EntryPtr& entry) { return !entry->isOffline(); };
  return spinUntil([&] { return std::ranges::count_if(computers(), isOnline) == count; });
}

// Runs the whole application against local servers. Its helpers prepare the profile before launch,
// since the program reads the chat server and the account from it.
class Discovery : public WithFileSteps<AppTest> {
 protected:
  // A test may have called quit() itself, as the first one does, so quit() has to bear a second
  // call.
  void TearDown() override { quit(); }

  void launchSignedOut(uint16_t chatPort) {
    // A saved computer keeps the introduction away.
    settleProfile({localComputer(ConnectionKind::Rdp, "Saved", 3389)});
    useChatServer(profile, chatPort);
    launch();
  }
  // With the account stored before launch, the program signs in by itself and no form is filled
  // in.
  void launchWithAccount(uint16_t chatPort) {
    settleProfile({});
    useChatServer(profile, chatPort);
    storeChatAccount();
    launch();
  }
  void submitAccount(const QString& password) {
    fill("Account", kChatAccount);
    fill("Password", password);
    pressKey(Qt::Key_Return);
  }
  // A failed ASSERT here leaves only this helper, and the test that called it goes on.
  void expectAlert(const char* key) {
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), localized(key));
    answer("OK");
  }
  // Moving the clock runs nothing by itself; the timers that have become due are fired by the
  // second call.
  void skip(Duration time) {
    clock_.advance(time);
    platform::fireDueTimers();
  }

  // Gives the computer a login, as its editor would, and taps its row.
  void openRow(int row) {
    computers().at(row)->set(entry_key::kUsername, "user");
    computers().at(row)->set(entry_key::kPassword, "secret");
    computers().at(row)->setResolution({640, 480});
    tap(first<ui::TableView>()->cellForRow({0, row}));
  }
  void expectToWorkOn(XDesktop& desktop) {
    ASSERT_TRUE(spinUntil([&] { return isInSession(); })) << alertMessage().toStdString();
    EXPECT_TRUE(spinUntil([&] { return differenceFrom(desktop).empty(); }));
    // The key is typed anew at each poll until the desktop reports one, so several may arrive.
    // That is why only the first character is compared below.
    EXPECT_TRUE(spinUntil([&] {
      type("k");
      return !desktop.typedText().empty();
    }));
    EXPECT_EQ(desktop.typedText().substr(0, 1), "k");
  }

  TestClock clock_;
  TrustedAuthority trust_;
};

TEST_F(Discovery, SignsInAndWorksOnBothDesktopsOfAComputer) {
  RdpServer rdp;
  VncServer vnc;
  // The two desktops get different pictures, so the comparison in expectToWorkOn also tells
  // whether the row led to the right one.
  rdp.desktop().paint(desktopPicture(640, 480, 1));
  vnc.desktop().paint(desktopPicture(640, 480, 2));
  RelayService relay;
  const XmppServer chat({.jingleInfo = relay.jingleInfo()});
  const Companion companion(
      chat,
      {.version = "WIN-2.1.7", .rdpPort = rdp.port(), .vncPort = vnc.port(), .relayOnly = true});
  launchSignedOut(chat.port());
  tap("Settings");
  tap("Sign In");
  submitAccount("wrong");
  expectAlert("QUENNET_SIGN_IN_INVALID_CREDENTIALS");
  // A refused password must leave neither the credentials nor a computer list behind.
  EXPECT_FALSE(isStored(store_key::kChatCredentials) || isStored(store_key::kDiscoveredComputers));

  submitAccount(kChatPassword);
  expectAlert("CONNECTION_QUENNET_SUCCESS");
  tap("My Computers");
  // One companion announcing an RDP and a VNC port makes two entries: row 0 is the VNC desktop and
  // row 1 the RDP one.
  ASSERT_TRUE(computersOnlineBecome(2));

  openRow(0);
  expectToWorkOn(vnc.desktop());
  disconnect();
  // The companion is relay-only, so the picture must have crossed the relay. The VNC greeting
  // begins with "RFB 003", and finding it there would mean that the session passed through
  // unencrypted.
  EXPECT_GT(relay.link().traffic().size(), 10'000u);
  EXPECT_EQ(relay.link().traffic().find("RFB 003"), std::string::npos);
  EXPECT_THAT(companion.channelsOpened(), IsEmpty());

  openRow(1);
  ASSERT_TRUE(waitForAlert()) << "the certificate is not for the computer's announced name";
  // Title and message are joined and lowercased, so the name may stand in either and in any case.
  EXPECT_THAT((alert()->title() + alertMessage()).toLower().toStdString(), HasSubstr("study pc"));
  answer(alert()->buttonTitles().last());
  expectToWorkOn(rdp.desktop());
  disconnect();
  EXPECT_TRUE(spinUntil([&] { return companion.openConnections() == 0; }));

  tap("Settings");
  tap("Sign Out");
  quit();
  // Checked after quitting, so that anything written on the way out would be noticed too.
  EXPECT_FALSE(isStored(store_key::kChatCredentials) || isStored(store_key::kDiscoveredComputers));
}

TEST_F(Discovery, ComputersOutlastTheirCompanionARestartAndTheChatServer) {
  XmppServer chat;
  // Nothing listens on these ports, so the computers are announced but a session cannot start. The
  // same options serve the later companions, which must match the saved entries.
  const CompanionOptions options{.rdpPort = freePort(), .vncPort = freePort()};
  Companion companion(chat, options);
  launchWithAccount(chat.port());
  ASSERT_TRUE(computersOnlineBecome(2));
  openRow(0);
  ASSERT_TRUE(waitForAlert());
  EXPECT_THAT(alertMessage().toStdString(), HasSubstr("server is not running"));
  answer("OK");
  ASSERT_TRUE(comes(kComputer));

  companion.leave();
  ASSERT_TRUE(computersOnlineBecome(0));
  openRow(1);
  expectAlert("CONNECTION_QUENNET_UNAVAILABLE");

  quit();
  chat.kill();
  launch();
  ASSERT_TRUE(stateBecomes(LoginState::SignedOut));
  // The list comes from the store here, as the chat server is down.
  EXPECT_EQ(computers().size(), 2u);
  EXPECT_TRUE(sees(kComputer));

  // Once after a failed launch, and once after the server is lost.
  for (int round = 0; round < 2; ++round) {
    chat.start();
    const Companion restarted(chat, options);
    // Makes the next attempt to sign in due without waiting for it in real time.
    skip(5s);
    ASSERT_TRUE(computersOnlineBecome(2));
    // The computers found again must join their saved entries: 2, not 4. The user name that
    // openRow(1) set before the restart shows that the entry itself was kept.
    EXPECT_EQ(computers().size(), 2u);
    EXPECT_EQ((*computers()[1])[entry_key::kUsername], "user");
    chat.kill();
    ASSERT_TRUE(stateBecomes(LoginState::SignedOut));
    EXPECT_TRUE(computersOnlineBecome(0));
  }
  // Losing the server and failing to reach it in the background must not interrupt the user.
  EXPECT_FALSE(alert());
}

TEST_F(Discovery, ComingBackToADeadConnectionSignsInAgain) {
  const XmppServer chat;
  TcpTap wire(chat.port());
  launchWithAccount(wire.port());
  ASSERT_TRUE(stateBecomes(LoginState::SignedIn));
  // From here the server's bytes no longer get through the tap, while the connection itself stays
  // open.
  wire.stallServerAfter(0);
  const TimePoint start = Clock::now();
  // The echo of the sign-on presence may have passed the wire before the stall and yet be read
  // only after the check's probe has gone out; then it counts as the answer. So the check starts
  // again, as on the next return to the application, for as long as the account stays signed in.
  // Time runs ahead only so far: past a few checks and the sign-in timer, well short of the
  // keep-alive's probe. On a loaded machine it would otherwise outrun the program.
  Duration skipped{};
  ASSERT_TRUE(spinUntil([&] {
    if (discoveredComputers().loginState() == LoginState::SignedIn)
      app().applicationDidBecomeActive();
    // At 100 ms a poll the limit is reached after 300 polls; later polls only wait.
    if (skipped < 30s) {
      skip(100ms);
      skipped += 100ms;
    }
    return discoveredComputers().loginState() == LoginState::SigningIn;
  }));
  EXPECT_LT(Clock::now() - start, 60s) << "that would be the library's own keep-alive";
}

TEST_F(Discovery, ARefusedCertificateIsNotAskedAboutAgain) {
  const XmppServer chat({.certificate = testAuthority().issue()});  // not for the account's domain
  launchWithAccount(chat.port());
  app().applicationDidBecomeActive();
  ASSERT_TRUE(waitForAlert());
  skip(40s);
  ASSERT_TRUE(alert()) << "the sign-in's time-out stands still";
  // The first button declines the certificate, where the last one accepts it in the RDP session
  // above.
  answer(alert()->buttonTitles().first());
  ASSERT_TRUE(stateBecomes(LoginState::SignedOut));
  // Each step is as long as the one that brings a new sign-in in the restart test, so three of
  // them would show a retry.
  for (int tick = 0; tick < 3; ++tick) {
    skip(5s);
    EXPECT_EQ(discoveredComputers().loginState(), LoginState::SignedOut);
  }
  // The sign-in must end before authentication starts, so no credentials go to this server. They
  // stay stored all the same, since a refused certificate is not a sign-out.
  EXPECT_THAT(chat.log(), Not(HasSubstr("<auth")));
  EXPECT_TRUE(isStored(store_key::kChatCredentials));
}

TEST_F(Discovery, OnlyCredentialsThatWereAcceptedAndWantedAreStored) {
  const XmppServer chat;
  launchSignedOut(chat.port());
  DiscoveredComputers& account = discoveredComputers();
  account.startOrvaneProxyThread(kChatAccount, kChatPassword);
  // The password is right, but the cancellation follows at once, so the credentials must not be
  // kept.
  account.setLoginCancelled(true);
  ASSERT_TRUE(stateBecomes(LoginState::SignedOut));
  EXPECT_FALSE(account.isCredentialsAvailable());

  account.startOrvaneProxyThread(kChatAccount, kChatPassword);
  // The second start overtakes the first. The right password of the first must not be stored on
  // behalf of an attempt that was replaced.
  account.startOrvaneProxyThread(kChatAccount, "wrong");
  ASSERT_TRUE(stateBecomes(LoginState::SignedOut));
  EXPECT_FALSE(account.isCredentialsAvailable());
}

TEST_F(Discovery, AFetchThroughTheVideoProxyIsIdentical) {
  using Channel = ScriptedAgent::Channel;
  ScriptedAgent agent;
  const std::string movie = patternedBytes(3'000'000);
  agent.addFile("C:\\clip.mp4", movie);
  VncServer vnc;
  const XmppServer chat;
  const Companion companion(chat, {.vncPort = vnc.port(),
                                   .channels = {{"ZERBB", agent.port(Channel::Agent)},
                                                {"VIDBST", agent.port(Channel::Video)}}});
  launchWithAccount(chat.port());
  ASSERT_TRUE(computersOnlineBecome(1));
  openRow(0);
  auto& video = VideoBoostDataHandler::sharedInstance();
  // The session alone is not enough: the video channel has its own connection, whose id is
  // negative until it is open.
  ASSERT_TRUE(spinUntil([&] { return isInSession() && video.peerChannel().connectionId() >= 0; }));

  VC_sendString(CLIENT_VIDEOPLAYBACK, "C:\\clip.mp4", 1);
  ASSERT_TRUE(spinUntil([&] { return agent.count(CLIENT_VIDEOPLAYBACK) == 1; }));
  const auto proxy = std::make_shared<VideoBoostProxy>(
      [&](ByteSpan bytes) { return video.VC_Send_vidbst_adaptor(bytes); });
  // The receiver holds a share of the proxy, and the handler is a shared instance that outlives
  // the test. Clearing the receiver at the end releases that share.
  video.setReceiver([proxy](ByteSpan in) { proxy->handleIncomingVidBstChannelCommands(in); });
  Peer player = Peer::connectTo(proxy->port());
  player.write("GET /media/movie.mp4 HTTP/1.1\r\nHost: localhost\r\n\r\n");
  ASSERT_THAT(player.readUntil("\r\n\r\n"), HasSubstr(" 200 "));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 3,000,000 bytes.
  EXPECT_TRUE(player.read(movie.size()) == movie);
  EXPECT_THAT(companion.channelsOpened(), ElementsAre("ZERBB", "VIDBST"));
  video.setReceiver(nullptr);
  proxy->stop();
}

class Introduction : public Discovery, public testing::WithParamInterface<Form> {};

TEST_P(Introduction, RunsThroughItsFourStatesWithScreenshots) {
  const XmppServer chat;
  const Nginx web({.postPaths = {"/companion/sendmail"}});
  settleProfile({});
  useChatServer(profile, chat.port());
  profile.setService(platform::service::kCompanionMail, QString::fromStdString(web.url()));
  launch(GetParam());

  ASSERT_TRUE(comes(localized("INTRO_WELCOME")));
  const bool isTablet = GetParam().device == Device::Tablet;
  tap(localized(isTablet ? "IPAD_INTRO_MAIN_SCREEN_QUICK_SETUP" : "START_HERE"));
  submitAccount("wrong");
  expectAlert("QUENNET_SIGN_IN_INVALID_CREDENTIALS");
  submitAccount(kChatPassword);
  ASSERT_TRUE(comes(localized("WAITING_FOR_REMOTE")));
  ASSERT_TRUE(spinUntil([&] { return !web.requests().empty(); }));
  skip(5s);
  EXPECT_TRUE(sees(kChatAccount)) << "its own presence is no computer";
  screenshot("intro-waiting");

  // The companion appears only now, so the waiting state above was reached with no computer to
  // find.
  const Companion companion(chat, {.rdpPort = freePort(), .vncPort = freePort()});
  ASSERT_TRUE(computersOnlineBecome(2));
  skip(5s);
  ASSERT_TRUE(comes(localized("CONTRATULATIONS_SETUP_COMPLETE")));
  screenshot("intro-finished");
  tap("Done");
  EXPECT_TRUE(comes(kComputer));
  screenshot("discovered-computers");

  const std::vector<Nginx::Request> requests = web.requests();
  // One mail in all, despite the failed sign-in and the time skipped while waiting.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method + ' ' + requests[0].target, "POST /companion/sendmail");
  // The whole body has to match. The @ may be sent plain or as %40, and the tail allows a longer
  // language tag, such as en_US.
  EXPECT_THAT(requests[0].body, testing::MatchesRegex("to=u(@|%40)example.test&localization=en.*"));
}

INSTANTIATE_TEST_SUITE_P(On, Introduction, testing::ValuesIn(kAllForms));

}  // namespace
}  // namespace zerb::test
