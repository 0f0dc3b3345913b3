// From the start of the process to its painted window, as an X server sees it.
#include <QCoreApplication>
#include <algorithm>

#include "base/clock.h"
#include "figure.h"
#include "support/app/app_test.h"
#include "support/desktop_servers.h"
#include "support/paths.h"

namespace zerb {
namespace {

constexpr int kComputers = 500;
constexpr int kRounds = 9;
constexpr uint32_t kNavy = 0x003E73;

// Times from just before the process starts to the first dump of the screen that holds a navy
// pixel. The time of that dump and its search is part of the result, for both programs alike.
double secondsUntilPainted(test::XvfbServer& screen, const std::vector<std::string>& argv) {
  const auto showsNavy = [&] {
    const test::Picture picture = screen.desktop().dump();
    return std::ranges::find(picture.pixels, kNavy) != picture.pixels.end();
  };
  // All rounds share one screen, so the window of the round before must be gone first. Its navy
  // pixels would otherwise end the timing at once.
  if (!test::waitUntil([&] { return !showsNavy(); })) throw std::runtime_error("a window stays");
  const TimePoint start = Clock::now();
  const test::Process program(
      {.argv = argv, .env = {{"DISPLAY", screen.display()}, {"QT_QPA_PLATFORM", "xcb"}}});
  // Looks again without sleeping, so that no pause is added to the measured time.
  for (const Deadline limit(30s); !showsNavy();) {
    if (limit.expired()) throw std::runtime_error("no window: " + program.output());
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void measure() {
  const test::TestProfile profile;
  std::vector<UserConnectionEntry> computers;
  for (int i = 0; i < kComputers; ++i)
    computers.push_back(test::localComputer(ConnectionKind::Rdp, QString("Desk %1").arg(i), 3389));
  test::settleProfile(computers);

  test::XvfbServer screen;
  // The least time of the nine rounds counts for each program, which drops rounds slowed by other
  // work. The start value only has to exceed any real time.
  double bare = 1e9, ours = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    bare = std::min(bare, secondsUntilPainted(screen, {test::buildPath("bench/bare_window")}));
    ours = std::min(ours, secondsUntilPainted(screen, {test::buildPath("tessaravund"), "--profile",
                                                       profile.path().toStdString()}));
  }
  bench::reportAtMost("start to the list of 500 / bare Qt window", ours / bare, 3);
}

}  // namespace
}  // namespace zerb

int main(int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  zerb::measure();
}
