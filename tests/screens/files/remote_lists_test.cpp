/*
 * Runs the remote lists, downloads, printing and movies against the scripted agent, checking both
 * what the screen shows and the exact bodies of the requests sent. Holding a request number keeps
 * its replies back and releasing it lets some or the rest go, which is how the tests force late,
 * missing or partial answers. Timeouts are reached by moving the test clock, not by waiting.
 * Request counts add up over a whole test, so the expected numbers include the earlier steps.
 */
#include "model/counters.h"
#include "model/settings_access.h"
#include "screens/files/download_section.h"
#include "screens/files/fixture.h"
#include "support/qt/full_disk.h"
#include "support/temp_dir.h"

namespace zerb::test {
namespace {

using RemoteLists = FileScreens;

// The body is the value, the length of the path and then the path without a terminator: value 1
// with C:\Folder 19 gives 1, 12 and twelve characters.
std::string listRequest(int value, const std::string& path) {
  return le32(value) + le32(int32_t(path.size())) + path;
}

TEST_F(RemoteLists, BrowseWithIconsAndOpenThingsOnTheRemoteComputer) {
  showDocsFolder();
  EXPECT_TRUE(sees("C:\\Docs\\"));
  EXPECT_EQ(find<ui::TableCell>("report.pdf")->image().name(), QString()) << "the agent's bitmap";
  // Inserting the same body twice fails, so no icon may be requested a second time.
  std::set<std::string> icons;
  for (const AgentRequest& request : agent_.requests(17))
    EXPECT_TRUE(icons.insert(request.body).second);

  tap("report.pdf");
  EXPECT_EQ(agent_.lastBody(24), "C:\\Docs\\report.pdf");
  goBack();
  open("Private");
  ASSERT_TRUE(waitForAlert());
  answer("OK");

  tap("Programs");
  open("Accessories");
  open("Calculator");
  EXPECT_EQ(agent_.lastBody(24), "C:\\Menu\\Accessories\\Calculator.lnk");
  tap("Active");
  open("Budget - Spreadsheet");
  EXPECT_EQ(agent_.lastBody(22), le32(501));
  // One for each thing opened so far: report.pdf, Calculator and the Budget window. The folder
  // that raised an alert does not count.
  EXPECT_EQ(returnsHome_, 3);

  gServerVCResponse = kBrowserApplication;
  tap("Terminal");
  EXPECT_EQ(agent_.count(22), 1);
}

TEST_F(RemoteLists, APageThatArrivesLateExtendsTheListThatAskedForIt) {
  // Fifteen folders plus Docs and Private make 17 rows, which takes two pages of 10.
  for (int i = 10; i < 25; ++i) agent_.addFile("C:\\Folder " + std::to_string(i) + "\\inner", "");
  agent_.setPageSize(10);
  showSessionTabs();
  ASSERT_TRUE(comes("C:"));
  agent_.hold(16);
  tap("C:");
  agent_.release(16, 1);
  // One request for the drives, one for the first page of C: and one for the next page, which
  // stays held.
  ASSERT_TRUE(spinUntil([&] { return agent_.count(16) == 3; }));
  EXPECT_EQ(agent_.lastBody(16), listRequest(1, "C:\\Folder 19"));

  // Neither the folder that is opened meanwhile nor the one that is left again gets that page.
  tap("Folder 10");
  goBack();
  tap("Folder 11");
  agent_.release(16);
  agent_.catchUp();
  EXPECT_TRUE(sees("C:\\Folder 11\\"));
  EXPECT_EQ(first<ui::TableView>()->numberOfRowsInSection(0), 1);
  goBack();
  EXPECT_EQ(first<ui::TableView>()->numberOfRowsInSection(0), 17);
  EXPECT_TRUE(sees("C:\\"));
}

TEST_F(RemoteLists, AListStopsItsSpinnerWhenItIsLeftAndStillTakesItsReply) {
  const auto spinning = [this] {
    // isVisible is false for a spinner inside a hidden tab, so this looks at the tab in front.
    return std::ranges::any_of(window().findChildren<ui::Spinner*>(),
                               [](const ui::Spinner* spinner) { return spinner->isVisible(); });
  };
  agent_.hold(16);
  showSessionTabs();
  EXPECT_TRUE(spinning());
  tap("Programs");
  ASSERT_TRUE(comes("Accessories"));
  tap("Files");
  EXPECT_FALSE(spinning());
  // The reply is still held, so the list must not claim to be empty yet.
  EXPECT_FALSE(sees("There is nothing here."));
  agent_.release(16);
  EXPECT_TRUE(comes("C:"));
}

TEST_F(RemoteLists, SearchResultsArePagedAndCanBeSaved) {
  agent_.setPageSize(1);
  showSessionTabs();
  open("C:");
  ASSERT_TRUE(comes("C:\\"));
  search("Search for files", "report");
  // 0, then the lengths of the word and the folder (6 and 3), then both texts run together.
  EXPECT_EQ(agent_.requests(25).at(0).body, le32(0) + le32(6) + le32(3) + "reportC:\\");
  ASSERT_TRUE(comes("report.pdf"));
  // One match fills a page, so the second match needs another request. It carries 1 and two zero
  // lengths: the agent has to remember the word and the folder itself.
  EXPECT_EQ(agent_.lastBody(25), le32(1) + le32(0) + le32(0));
  EXPECT_TRUE(sees("old report.doc") && sees("Results for “report” in C:\\"));
  agent_.catchUp();

  chooseOption("old report.doc", "Save to This Device");
  EXPECT_TRUE(spinUntil([] { return documentContent("old report.doc") == "old"; }));
  search("Search for files", "nothing");
  EXPECT_TRUE(comes("Nothing matches your search."));
}

TEST_F(RemoteLists, BookmarksOpenPagesInTheBrowser) {
  gServerVCResponse = kBrowserApplication;
  const auto list = std::make_shared<jsonTableViewController>(TableType::Bookmarks);
  list->setDelegate(this);
  showInNavigation(list);
  open("Work");
  open("Time sheet");
  EXPECT_EQ(agent_.lastBody(7), "Favourites\\Work");
  EXPECT_EQ(agent_.lastBody(1), "http://intranet.test/time");
  EXPECT_EQ(dismissals_, 1);
}

TEST_F(RemoteLists, AHistoryListShowsTheLastHistoryUntilTheAgentSendsItAgain) {
  gServerVCResponse = kBrowserApplication;
  showInNavigation(std::make_shared<jsonTableViewController>(TableType::History));
  ASSERT_TRUE(comes("Weather"));
  agent_.catchUp();
  agent_.hold(8);
  const auto later = std::make_shared<jsonTableViewController>(TableType::History);
  later->setDelegate(this);
  showInNavigation(later);
  // The second list has asked again and its answer is held, so the Weather row below comes from
  // what the first list received.
  EXPECT_EQ(agent_.count(8), 2);
  EXPECT_TRUE(sees("Weather"));
  open("Weather");
  EXPECT_EQ(agent_.lastBody(1), "http://weather.test/");
  EXPECT_EQ(dismissals_, 1);
}

TEST_F(RemoteLists, DownloadsShowProgressAndCanBePausedAndRemoved) {
  agent_.addLargeFile("C:\\Docs\\big.ZIP", 1'000'000);
  ConnectionManagerHelper::setSettingsBool(true, setting::kTransmitStats);
  showDocsFolder();
  agent_.hold(43);
  chooseOption("big.ZIP", "Save to This Device");
  chooseOption("holiday.avi", "Save to This Device");
  answer("OK");
  chooseOption("report.pdf", "Save to This Device");
  EXPECT_EQ(localList_->tabBarItem()->badgeValue(), "3");

  tap("Local");
  agent_.catchUp();
  agent_.release(43, 16);
  agent_.catchUp();
  // Blocks are 32,768 bytes, so 1,000,000 bytes need 31 requests. 16 answers bring 524,288 bytes,
  // which is 512 KB; the total is 976.56 KB, cut to 976.
  EXPECT_NEAR(first<ui::ProgressBar>()->progress(), 16.0 / 31, 0.001);
  EXPECT_TRUE(find<ui::TableCell>("big.ZIP")->detailText().endsWith(" left ( 512 KB / 976 KB )"));
  chooseOption("big.ZIP", "Pause");
  EXPECT_TRUE(sees("Paused ( 512 KB / 976 KB )"));
  // Counted once in all and once by the extension, in lower case.
  EXPECT_TRUE(spinUntil(
      [] { return Counters::stats().keys().join(' ').contains("option.download.pause.zip."); }));
  chooseOption("big.ZIP", "Continue");

  // The queue moves up while the menu is open.
  openOptions("holiday.avi");
  // 16 + 15 = 31 completes big.ZIP. holiday.avi moves up from second to first under its open menu,
  // and Remove must still take that file.
  agent_.release(43, 15);
  ASSERT_TRUE(spinUntil([&] { return localList_->tabBarItem()->badgeValue() == "2"; }));
  tap("Remove");
  agent_.release(43);
  ASSERT_TRUE(spinUntil([&] { return localList_->tabBarItem()->badgeValue().isEmpty(); }));
  EXPECT_EQ(LocalFileManager::listFiles("/"), (QStringList{"big.ZIP", "report.pdf"}));
  EXPECT_TRUE(sees("report.pdf") && !sees("Downloading"));
  // 125 s is 2 min 5 s, with the rest dropped; 3,000,000,000 / 1,048,576 = 2861.02.
  EXPECT_EQ(normalizeTime(125) + ", " + normalizeSize(3'000'000'000), "2 min, 2861.02 MB");
}

TEST_F(RemoteLists, TheProgressBarEmptiesForTheLastHundredth) {
  agent_.addLargeFile("C:\\Docs\\huge.iso", 101 * 32'768);
  showDocsFolder();
  agent_.hold(43);
  chooseOption("huge.iso", "Save to This Device");
  tap("Local");
  agent_.catchUp();
  // No more than 20 requests are outstanding at a time.
  for (const size_t answers : {20, 20, 20, 20, 19}) {
    // catchUp follows each batch so that the next requests exist before they are answered. The
    // batches add up to 4 × 20 + 19 = 99 of 101 blocks.
    agent_.release(43, answers);
    agent_.catchUp();
  }
  EXPECT_NEAR(first<ui::ProgressBar>()->progress(), 99.0 / 101, 0.001);
  // 100 / 101 = 0.9901 is past 0.99, where the bar goes back to 0; 99 / 101 = 0.9802 was still
  // shown.
  agent_.release(43, 1);
  agent_.catchUp();
  EXPECT_EQ(first<ui::ProgressBar>()->progress(), 0);
}

TEST_F(RemoteLists, ASilentAgentAndAFullDiskEachGiveOneAlertAndNoPartialFile) {
  agent_.addLargeFile("C:\\Docs\\big.zip", 1'000'000);
  // A second local list lives through the test without being shown, so an alert raised once per
  // list would appear twice.
  const jsonTableViewController homeList(TableType::LocalFiles);
  showDocsFolder();
  const auto expectOneAlert = [this] {
    ASSERT_TRUE(waitForAlert());
    EXPECT_TRUE(alertMessage().startsWith("“big.zip” could not be saved."));
    answer("OK");
    // Gives a second alert, or a retry that leaves a partial file, the time to show itself.
    clock_.advance(60s);
    platform::fireDueTimers();
    agent_.catchUp();
    EXPECT_FALSE(alert());
    EXPECT_EQ(LocalFileManager::listFiles("/"), QStringList());
  };

  agent_.hold(43);
  chooseOption("big.zip", "Save to This Device");
  agent_.catchUp();
  clock_.advance(23s);
  expectOneAlert();

  // Ends the hold, so the second failure comes from the disk: a limit of 200,000 bytes for a file
  // of 1,000,000.
  agent_.release(43);
  const FullDisk disk(200'000);
  chooseOption("big.zip", "Save to This Device");
  expectOneAlert();
}

TEST_F(RemoteLists, RemotePrintingAsksForAPrinterAndObeysThePolicy) {
  for (const Form form : {kPhonePortrait, kTabletLandscape}) {
    useForm(form);
    showDocsFolder();
    // The agent's count runs on across both forms, so the round compares with the value it started
    // from.
    const size_t before = agent_.count(45);
    chooseOption("report.pdf", "Print on Remote Printer");
    EXPECT_FALSE(find("Print")->isEnabled());

    agent_.hold(44);
    tap("Printer");
    // Without an answer the printer list gives up within 6 s. The late reply must do no harm, and
    // a second visit still gets its printers.
    clock_.advance(6s);
    EXPECT_TRUE(comes("No printers found"));
    agent_.release(44);
    agent_.catchUp();
    tap("Back");

    tap("Printer");
    open("\\\\server\\Colour \"A3\"");
    tap("Print");
    EXPECT_EQ(agent_.count(45), before + 1);
    EXPECT_EQ(agent_.lastBody(45),
              R"({"PrinterName":"\\\\server\\Colour \"A3\"","FileName":"C:\\Docs\\report.pdf"})");
    EXPECT_TRUE(sees("clip.mp4"));
  }
  isGHostSupportPrint = false;
  isGHostSupportDownload = false;
  for (const char* option : {"Print on Remote Printer", "Save to This Device"}) {
    chooseOption("report.pdf", option);
    EXPECT_TRUE(alertMessage().contains("policy"));
    answer("OK");
  }
  EXPECT_EQ(agent_.count(39), 0);
}

TEST_F(RemoteLists, AStreamedMovieShowsFramesAndItsEndIsReported) {
  // A proxy that leads nowhere: if the player obeyed this variable, no frame would arrive.
  const ScopedEnv deadProxy("http_proxy", "http://127.0.0.1:9");
  showDocsFolder();
  tap("clip.mp4");
  EXPECT_EQ(agent_.lastBody(40), "C:\\Docs\\clip.mp4");
  ASSERT_TRUE(spinUntil([&] { return showsGreen(); })) << visibleTexts().join("|").toStdString();
  ASSERT_TRUE(spinUntil([&] { return agent_.count(41) == 1; }));
  EXPECT_EQ(agent_.requests(41)[0].seq, agent_.requests(40)[0].seq + 1);
  EXPECT_FALSE(alert());
  EXPECT_TRUE(sees("report.pdf"));
}

TEST_F(RemoteLists, AMovieThatIsRefusedOrUnansweredSaysSo) {
  showDocsFolder();
  const std::string localMovie = addDocument("own.mp4").toStdString();
  // The reply names a file that exists on this device instead of a stream. It must be turned down
  // with an alert, and request 41 is still sent once.
  agent_.on(40, [&](auto&) { agent_.send(40, R"([{"Status":0,"FILE":")" + localMovie + "\"}]"); });
  tap("holiday.avi");
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alert()->title(), "Cannot Play File");
  answer("OK");
  EXPECT_EQ(agent_.count(41), 1);

  agent_.hold(40);
  tap("clip.mp4");
  clock_.advance(19s);
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alert()->title(), "No Answer");
  answer("OK");
  // A reply that comes after the alert must not bring the player back over the list.
  agent_.release(40);
  agent_.catchUp();
  EXPECT_TRUE(sees("report.pdf"));
}

TEST_F(RemoteLists, Screenshots) {
  agent_.addLargeFile("C:\\Docs\\Quarterly figures with a very long name.xlsx", 9'000'000);
  addDocument("notes.txt");
  for (const Form form : kAllForms) {
    useForm(form);
    showDocsFolder();
    screenshot("files-remote");
    openOptions("report.pdf");
    screenshot("files-remote-options");
    tap("Print on Remote Printer");
    screenshot("files-print");
    tap("Printer");
    ASSERT_TRUE(comes("Office Laser"));
    screenshot("files-printers");
    tap("Office Laser");
    tap("Print");

    agent_.hold(43);
    chooseOption("Quarterly figures with a very long name.xlsx", "Save to This Device");
    chooseOption("report.pdf", "Save to This Device");
    search("Search for files", "report");
    ASSERT_TRUE(comes("old report.doc"));
    screenshot("files-search");
    agent_.release(43, 20);
    agent_.catchUp();
    tap("Local");
    screenshot("files-downloading");
    // Cancelled before the held answers go out, so that the next form starts without downloads.
    VCRawFileDownloader::sharedInstance().cancelAllDownloading();
    agent_.release(43);
    tap("Active");
    ASSERT_TRUE(comes("Terminal"));
    agent_.catchUp();
    screenshot("files-windows");

    const auto history = std::make_shared<jsonTableViewController>(TableType::History);
    history->setTitle("History");
    showInNavigation(history);
    ASSERT_TRUE(comes("Weather"));
    screenshot("files-history");
  }
}

}  // namespace
}  // namespace zerb::test
