#include <gmock/gmock.h>

#include "model/current_host.h"
#include "model/local_file_manager.h"
#include "model/raw_file_downloader.h"
#include "platform/files.h"
#include "platform/reachability.h"
#include "support/qt/direct_agent.h"
#include "support/qt/full_disk.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb::test {
namespace {

constexpr int kInfo = 39;
constexpr int kChunk = 43;

class Download : public testing::Test, public VCRawFileDownloadDelegate {
 protected:
  Download() { downloader_.addDelegate(this); }
  ~Download() override { downloader_.cancelAllDownloading(); }

  void downloadCompleted(const QString&, const QString& savedTo) override {
    events_ << savedTo.section('/', -1);
  }
  void downloadFailedOnItem(const QString& remotePath) override {
    events_ << "failed " + remotePath;
  }

  void save(const QString& remotePath) {
    downloader_.addDownloadItem(remotePath, LocalFileManager::getDocumentPath());
  }
  QStringList outcome() {
    EXPECT_TRUE(spinUntil([this] { return downloader_.downloadCount() == 0; }));
    return std::exchange(events_, {});
  }
  static QStringList files() { return LocalFileManager::listFiles("/"); }
  static std::string content(const QString& name) {
    return platform::readWholeFile(LocalFileManager::getAbsolutePath(name)).data.toStdString();
  }
  void pass(Duration time) {
    clock_.advance(time);
    platform::fireDueTimers();
  }

  TestProfile profile_;
  TestClock clock_;
  DirectAgent agent_;
  VCRawFileDownloader& downloader_ = VCRawFileDownloader::sharedInstance();
  QStringList events_;
};

TEST_F(Download, KeepsTwentyRequestsOutstandingAndStopsWhilePaused) {
  agent_.addLargeFile("C:\\big.bin", 1'000'000);
  agent_.hold(kChunk);
  save("C:\\big.bin");
  agent_.catchUp();
  EXPECT_EQ(agent_.count(kChunk), 20);
  EXPECT_EQ(files(), QStringList{"big.bin.download"});
  EXPECT_EQ(downloader_.getCurrentFinishEstimate(), 2147483647);

  agent_.release(kChunk, 3);
  agent_.catchUp();
  EXPECT_EQ(agent_.count(kChunk), 23);

  downloader_.pauseDownloading();
  agent_.release(kChunk);
  agent_.catchUp();
  pass(60s);
  EXPECT_EQ(agent_.count(kChunk), 23);
  EXPECT_EQ(downloader_.getCurrentDownloadSize(), 23 * 32768);

  downloader_.continueDownloading();
  EXPECT_EQ(outcome(), QStringList{"big.bin"});
  EXPECT_EQ(agent_.count(kChunk), 31);
  EXPECT_TRUE(content("big.bin") == patternedBytes(1'000'000));
  EXPECT_EQ(files(), QStringList{"big.bin"});
}

TEST_F(Download, NeverReplacesOrRemovesAnotherFile) {
  agent_.addFile("C:\\a.pdf", "pdf");
  agent_.addFile("C:\\README", "");
  agent_.addFile("C:\\a.pdf.download", "finished");
  agent_.addFile("C:\\..\\../x", "x");
  for (const char* path : {"C:\\a.pdf.download", "C:\\a.pdf", "C:\\a.pdf", "C:\\a.pdf",
                           "C:\\README", "C:\\README", "C:\\..\\../x", "C:\\.."})
    save(path);
  EXPECT_EQ(outcome(), (QStringList{"failed C:\\..", "a.pdf.download", "a.pdf", "a (1).pdf",
                                    "a (2).pdf", "README", "README (1).", "x"}));
  EXPECT_EQ(files().size(), 7);
  EXPECT_EQ(content("a.pdf.download"), "finished");
}

// Only the file that a download is being written into is kept out of the lists; a finished one is
// listed, and can be opened and deleted, even when its own name ends as a partial file's does.
TEST_F(Download, AFinishedDownloadIsListedWhateverItsName) {
  agent_.addFile("C:\\notes.download", "notes");
  agent_.addLargeFile("C:\\big.bin", 1'000'000);
  save("C:\\notes.download");
  EXPECT_EQ(outcome(), QStringList{"notes.download"});
  agent_.hold(kChunk);
  save("C:\\big.bin");
  agent_.catchUp();
  EXPECT_EQ(files(), (QStringList{"big.bin.download", "notes.download"}));

  const std::vector<ListRow> rows = LocalFileManager::getJsonTableViewFileArray("/");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(*rows[0].name.text, "notes.download");
  const QString path = QString::fromStdString(rows[0].tag.value());
  EXPECT_EQ(platform::readWholeFile(path).data, "notes");
  EXPECT_TRUE(LocalFileManager::deleteFileWithAbsolutePath(path));
  EXPECT_EQ(files(), QStringList{"big.bin.download"});
}

TEST_F(Download, RepliesForACancelledItemDoNotEnterTheNext) {
  agent_.addLargeFile("C:\\first", 100'000);
  agent_.addFile("C:\\second", "second");
  for (const int heldBack : {kInfo, kChunk}) {
    for (const bool paused : {false, true}) {
      agent_.hold(heldBack);
      save("C:\\first");
      save("C:\\second");
      agent_.catchUp();
      if (paused) downloader_.pauseDownloading();
      downloader_.cancelDownloadingAtIndex(0);
      EXPECT_EQ(files(), QStringList());
      agent_.catchUp();
      agent_.release(heldBack);
      if (paused) downloader_.continueDownloading();
      EXPECT_EQ(outcome(), QStringList{"second"});
      EXPECT_EQ(content("second"), "second");
      QFile::remove(LocalFileManager::getAbsolutePath("second"));
    }
  }
}

TEST_F(Download, WrongDataFailsTheWholeQueueAndLeavesNothing) {
  const auto chunk = [](int id, const std::string& data) {
    return le32(1) + le32(id) + le32(int32_t(data.size())) + data;
  };
  const std::vector<std::string> cases[] = {
      {chunk(1, "cd")},                  // a gap
      {chunk(0, "ab"), chunk(1, "c")},   // too short
      {chunk(0, "ab"), chunk(1, "cde")}  // too long
  };
  agent_.on(kInfo, [&](auto&) { agent_.send(kInfo, R"({"TransId":1,"Size":4,"Chunks":2})"); });
  agent_.on(kChunk, [](auto&) {});
  for (const auto& chunks : cases) {
    save("C:\\a");
    save("C:\\b");
    for (const std::string& reply : chunks) agent_.send(kChunk, reply);
    EXPECT_EQ(outcome(), QStringList{"failed C:\\a"});
    EXPECT_EQ(files(), QStringList());
  }
  save("C:\\a");
  for (const int id : {0, 0, 1}) agent_.send(kChunk, chunk(id, id == 0 ? "ab" : "cd"));
  EXPECT_EQ(outcome(), QStringList{"a"});
  EXPECT_EQ(content("a"), "abcd");
}

TEST_F(Download, StorageErrorsAreFailures) {
  agent_.addLargeFile("C:\\big", 5'000'000'000);
  agent_.addFile("C:\\empty", "");
  const FullDisk disk(100'000);
  agent_.hold(kChunk);
  save("C:\\big");
  agent_.catchUp();
  EXPECT_EQ(downloader_.getCurrentTotlaSize(), 5'000'000'000);
  agent_.release(kChunk);
  EXPECT_EQ(outcome(), QStringList{"failed C:\\big"});
  EXPECT_EQ(files(), QStringList());

  downloader_.addDownloadItem("C:\\empty", profile_.path() + "/missing");
  EXPECT_EQ(outcome(), QStringList{"failed C:\\empty"});
}

TEST_F(Download, FailsAfterSilenceOrLossOfTheLinkToItsHost) {
  platform::overrideNetworkStatus(platform::NetworkStatus::NotReachable);
  gHostAddress = "127.0.0.1";
  for (int round = 0; round < 2; ++round) {
    save("C:\\unanswered");
    pass(10s);
    EXPECT_EQ(downloader_.downloadCount(), 1);
    pass(11s);
    EXPECT_EQ(outcome(), QStringList{"failed C:\\unanswered"});
    pass(100s);
  }
  gHostAddress = "192.0.2.1";
  save("C:\\far");
  pass(2s);
  EXPECT_EQ(events_, QStringList{"failed C:\\far"});
  gHostAddress.clear();
}

}  // namespace
}  // namespace zerb::test
