// Downloading from a scripted agent that is a 100 ms round trip away.
#include <sys/resource.h>

#include <QEventLoop>
#include <QGuiApplication>

#include "figure.h"
#include "model/local_file_manager.h"
#include "model/raw_file_downloader.h"
#include "support/qt/direct_agent.h"
#include "support/qt/test_profile.h"

namespace {

using namespace zerb;

constexpr auto kRoundTrip = 100ms;
// With at most one window on request at a time, no more than this arrives per round trip, which is
// what the ideal time below rests on.
constexpr uint64_t kWindowBytes =
    VCRawFileDownloader::MAX_DOWNLOAD_CHUNKS * VCRawFileDownloader::DEFAULT_REQUEST_CHUNK_SIZE;

// Seconds from queueing a file of that size until it has its name.
double download(test::ScriptedAgent& agent, uint64_t size) {
  // Delegate and event loop in one, so completion itself ends the wait. A failure ends the
  // program, so no time is ever reported for a broken download.
  struct Waiter : VCRawFileDownloadDelegate, QEventLoop {
    void downloadCompleted(const QString&, const QString&) override { quit(); }
    void downloadFailedOnItem(const QString&) override { qFatal("The download failed"); }
  } waiter;
  agent.addLargeFile("C:\\file", size);
  const TimePoint start = Clock::now();
  VCRawFileDownloader::sharedInstance().addDownloadItem(
      "C:\\file", LocalFileManager::getDocumentPath(), &waiter);
  waiter.exec();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The high-water mark never falls, so the smaller download has to come first. Only a ratio is
// printed, so the unit does not matter.
double peakMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform plugin while the application is constructed, so this must come before
  // it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  test::TestProfile profile;
  test::DirectAgent agent;

  constexpr int kWindows = 40;
  agent.setLatency(kRoundTrip);
  // 40 windows at 100 ms make 4 s; a download that takes 5 s scores 0.8 and just passes.
  const double ideal = std::chrono::duration<double>(kWindows * kRoundTrip).count();
  bench::reportAtLeast("download at a 100 ms round trip / the window's ceiling",
                       ideal / download(agent, kWindows * kWindowBytes), 0.8);

  const double before = peakMemory();
  // With the delay left in, 400 windows would take at least 40 s, and the delay is not what this
  // part measures.
  agent.setLatency(0ms);
  download(agent, 10 * kWindows * kWindowBytes);
  bench::reportAtMost("peak memory after a 262 MB download / after a 26 MB one",
                      peakMemory() / before, 1.1);
}
