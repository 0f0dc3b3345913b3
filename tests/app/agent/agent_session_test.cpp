// The agent's features in the whole application, over each real transport.
#include <gmock/gmock.h>

#include "agent/agent_state.h"
#include "desktop/connection_flags.h"
#include "model/discovered_computers.h"
#include "model/raw_file_downloader.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "screens/session/remote_view.h"
#include "support/agent_relay.h"
#include "support/app/app_test.h"
#include "support/app/chat_account.h"
#include "support/app/file_screen_test.h"
#include "support/companion.h"
#include "support/desktop_servers.h"
#include "support/qt/full_disk.h"
#include "ui/tab_bar_controller.h"

namespace zerb::test {
namespace {

using namespace std::string_literals;

enum class Transport { Rdp, PeerToPeer };

constexpr char kComputer[] = "Office";

class AgentSession : public WithFileSteps<AppTest>, public testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override {
    agent_.addLargeFile("C:\\big.zip", 1'000'000);
    agent_.addFile("C:\\clip.mp4", testMovie());
    agent_.addFile("C:\\Docs\\report.pdf", "report");
    isOverRdp() ? startOverRdp() : startOverPeerToPeer();
    // An open session is not enough: this flag shows that the agent's capabilities have arrived,
    // so tests can use its features from their first line.
    ASSERT_TRUE(spinUntil([&] { return gIsLogoffAllowed.load(); }));
  }
  // The application quits here, while the servers and the agent, which are members, still exist.
  void TearDown() override { quit(); }

  void startOverRdp() {
    rdpServer_.emplace();
    relay_.emplace(rdpServer_->port(), rdpServer_->certificate(), agent_);
    // The stored entry names the relay's port, not the server's, so the whole session passes
    // through the relay, which has access to the agent.
    settleProfile({localComputer(ConnectionKind::Rdp, kComputer, relay_->port())});
    launch();
    openComputer(kComputer);
    ASSERT_TRUE(spinUntil([&] { return isInSession(); }));
    agent_.announce();
  }

  void startOverPeerToPeer() {
    using Channel = ScriptedAgent::Channel;
    vncServer_.emplace();
    chatServer_.emplace();
    companion_.emplace(*chatServer_,
                       CompanionOptions{.name = kComputer,
                                        .vncPort = vncServer_->port(),
                                        .channels = {{"ZERBB", agent_.port(Channel::Agent)},
                                                     {"VIDBST", agent_.port(Channel::Video)}}});
    // The profile starts without computers. The entry appears only once the companion has been
    // found through the chat account, hence the wait for its name and the password set on the live
    // entry.
    settleProfile({});
    useChatServer(profile, chatServer_->port());
    storeChatAccount();
    launch();
    ASSERT_TRUE(comes(kComputer));
    discoveredComputers().connectionArray().at(0)->set(entry_key::kPassword, "unused");
    openComputer(kComputer);
    ASSERT_TRUE(spinUntil([&] { return isInSession(); }));
  }

  bool isOverRdp() const { return GetParam() == Transport::Rdp; }
  void killServer() { isOverRdp() ? rdpServer_->kill() : vncServer_->kill(); }
  // The test file of 1,000,000 bytes therefore takes 31 chunks over RDP and 40 over the
  // peer-to-peer transport.
  int chunkSize() const { return isOverRdp() ? 32768 : 25600; }

  void chooseFromMenu(const QString& entry) {
    tap("Session menu");
    answer(entry);
  }
  void openDrive() {
    chooseFromMenu("File Browser");
    open("C:");
    ASSERT_TRUE(spinUntil([&] { return hasAgentIcon("big.zip") && hasAgentIcon("clip.mp4"); }));
  }
  // An image without a name is taken to be the agent's own icon, so waiting for it also waits for
  // the icon reply. A row that isn't shown counts as false.
  bool hasAgentIcon(const QString& row) {
    const auto* cell = find<ui::TableCell>(row);
    return cell && cell->image().name().isEmpty();
  }
  // The agent's count runs on through the test, so `count` is a total and not the number of new
  // requests.
  [[nodiscard]] bool agentGets(int code, size_t count = 1) {
    return spinUntil([&] { return agent_.count(code) >= count; });
  }
  QString badge() { return find<ui::Pressable>("Downloads")->accessibleDescription(); }

  // Members are destroyed in reverse order, so the agent outlives the relay, which was given a
  // reference to it.
  TrustedAuthority trust_;
  ScriptedAgent agent_;
  std::optional<RdpServer> rdpServer_;
  std::optional<AgentRelay> relay_;
  std::optional<VncServer> vncServer_;
  std::optional<XmppServer> chatServer_;
  std::optional<Companion> companion_;
};

TEST_P(AgentSession, ShakesHandsAndDrivesTheRemoteBrowser) {
  EXPECT_EQ(agent_.lastBody(20), "\2\0\0\0\0\0"s);
  EXPECT_EQ(agent_.requests(20).at(0).seq, 0x5A455242);
  EXPECT_EQ(gAgentVersion, (AgentVersion{2, 1, 8}));

  chooseFromMenu("Thin-Browser");
  ASSERT_TRUE(comes("Title of http://home.test/"));
  search("Address or search", "http://example.test/a");
  ASSERT_TRUE(comes("Title of http://example.test/a"));
  screenshot("session-browser-with-agent");
  tap("Previous page");
  EXPECT_TRUE(agentGets(4));

  chooseFromMenu("Bookmarks");
  open("Work");
  open("Time sheet");
  ASSERT_TRUE(comes("Title of http://intranet.test/time"));
  EXPECT_EQ(find<QLineEdit>("Address or search")->text(), "http://intranet.test/time");
  chooseFromMenu("History");
  ASSERT_TRUE(comes("Weather"));
  tap("Done");

  chooseFromMenu("Desktop");
  ASSERT_TRUE(spinUntil([] { return gServerVCResponse == kDesktopApplication; }));
  chooseFromMenu("Log Off");
  answer(alert()->buttonTitles().last());
  EXPECT_TRUE(agentGets(35));
}

TEST_P(AgentSession, ListsPagesSearchesAndPrints) {
  // The 300 files need three pages of 120, 120 and 60, so the last name and the row count show
  // that all pages were fetched and joined.
  for (int i = 100; i < 400; ++i) agent_.addFile("C:\\Many\\file " + std::to_string(i), "");
  agent_.setPageSize(120);
  openDrive();
  tap("Many");
  ASSERT_TRUE(comes("file 399"));
  EXPECT_EQ(first<ui::TableView>()->numberOfRowsInSection(0), 300);
  tap("Files");
  open("C:");
  ASSERT_TRUE(comes("Docs"));

  search("Search for files", "report");
  ASSERT_TRUE(spinUntil([&] { return hasAgentIcon("report.pdf"); }));
  chooseOption("report.pdf", "Print on Remote Printer");
  tap("Printer");
  open("Office Laser");
  tap("Print");
  ASSERT_TRUE(agentGets(45));
  // The full path shows that a search result keeps its folder; the doubled backslashes are JSON
  // escapes.
  EXPECT_EQ(agent_.lastBody(45),
            R"({"PrinterName":"Office Laser","FileName":"C:\\Docs\\report.pdf"})");

  tap("Windows");
  open("Terminal");
  EXPECT_TRUE(agentGets(22));

  agent_.setPolicy(false, true);
  chooseFromMenu("File Browser");
  tap("Files");
  open("C:");
  open("Docs");
  chooseOption("report.pdf", "Print on Remote Printer");
  EXPECT_TRUE(alertMessage().contains("policy"));
}

TEST_P(AgentSession, DownloadsPausesCancelsAndFailsCleanly) {
  TestClock clock;
  auto& downloader = VCRawFileDownloader::sharedInstance();
  // The comparison is exact: one chunk too many fails as well as one too few.
  const auto chunksArrive = [&](int count) {
    return spinUntil([&] { return downloader.getCurrentDownloadSize() == count * chunkSize(); });
  };
  const auto save = [&] {
    if (app().tabBarControl()->selectedIndex() != 0) tap("Files");
    chooseOption("big.zip", "Save to This Device");
  };
  openDrive();
  agent_.hold(43);
  for (int copy = 0; copy < 3; ++copy) save();
  // With replies held, the first copy gets no further than 20 open requests, and the other two
  // wait their turn. Both transports need more than 20 chunks, so the file can't be complete yet.
  ASSERT_TRUE(agentGets(43, 20));
  EXPECT_EQ(badge(), "3");

  tap("Downloads");
  chooseOption("big.zip", "Pause");
  agent_.release(43, 20);
  ASSERT_TRUE(chunksArrive(20));
  // Chunks already asked for still arrive after the pause, but no further one may be requested.
  EXPECT_EQ(agent_.count(43), 20);
  chooseOption("big.zip", "Remove");
  EXPECT_EQ(LocalFileManager::listFiles("/"), QStringList());

  chooseOption("big.zip", "Continue");
  // The total of 40 is made up of the 20 requests of the removed copy and 20 of the next one,
  // which starts from zero.
  ASSERT_TRUE(agentGets(43, 40));
  agent_.release(43, 5);
  ASSERT_TRUE(chunksArrive(5));
  // Five chunks are about 16% of the file over RDP and 13% over the other transport.
  EXPECT_GT(first<ui::ProgressBar>()->progress(), 0.1);
  // Without a number this ends the hold, so both remaining copies can finish.
  agent_.release(43);
  ASSERT_TRUE(spinUntil([&] { return badge().isEmpty(); }));
  const QStringList saved{"big (1).zip", "big.zip"};
  for (const QString& name : saved) EXPECT_TRUE(documentContent(name) == patternedBytes(1'000'000));

  const auto expectOneAlertAndNoNewFile = [&] {
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->title(), "Download Failed");
    answer("OK");
    EXPECT_FALSE(alert());
    EXPECT_EQ(LocalFileManager::listFiles("/"), saved);
  };
  {
    // The block ends the disk limit before the next download, which must fail through the time-out
    // alone.
    const FullDisk disk(200'000);
    save();
    expectOneAlertAndNoNewFile();
  }
  agent_.hold(43);
  save();
  // The clock may move only once the download is under way, so that the 23 seconds pass while it
  // waits for held chunks.
  ASSERT_TRUE(spinUntil([&] { return downloader.getCurrentTotlaSize() > 0; }));
  clock.advance(23s);
  expectOneAlertAndNoNewFile();
}

TEST_P(AgentSession, StreamsAMovieAndClosesItWhenTheSessionEnds) {
  openDrive();
  tap("clip.mp4");
  ASSERT_TRUE(spinUntil([&] { return showsGreen(); }));
  // Nothing is tapped in between, so this request, which is code 41 for stopping a video, has to
  // come without the user.
  ASSERT_TRUE(agentGets(41));

  open("clip.mp4");
  ASSERT_TRUE(spinUntil([&] { return find("Pause") != nullptr; }));
  // A paused movie can't end by itself, so its picture can only vanish below because the session
  // did.
  tap("Pause");
  killServer();
  answer("OK");
  EXPECT_TRUE(comes("My Computers"));
  EXPECT_FALSE(showsGreen());
}

INSTANTIATE_TEST_SUITE_P(Over, AgentSession,
                         testing::Values(Transport::Rdp, Transport::PeerToPeer));

using StoredConnectionFile = WithFileSteps<AppTest>;

TEST_F(StoredConnectionFile, OpensItsDesktop) {
  const TrustedAuthority trust;
  RdpServer server;
  // The stored entry has another port, so reaching a session shows that the address and port were
  // read from the file.
  settleProfile({localComputer(ConnectionKind::Rdp, "Other", 3389)});
  platform::writeFileAtomically(LocalFileManager::getAbsolutePath("office.rdp"),
                                "full address:s:127.0.0.1\r\nserver port:i:" +
                                    QByteArray::number(server.port()) + "\r\nusername:s:user\r\n");
  launch();
  tap("Downloads");
  tap("office.rdp");
  EXPECT_TRUE(spinUntil([&] { return isInSession(); }));
  EXPECT_TRUE(find("Remote desktop"));
}

}  // namespace
}  // namespace zerb::test
