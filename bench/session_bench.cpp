/*
 * Measures what a 1920 x 1080 remote desktop costs to show, first the drawing alone and then the
 * real program. The repaint figures draw a RemoteView in this process and divide by the time to
 * copy as many bytes as the window holds, so they depend less on the speed of the machine. The
 * session figures run the program against a local RDP server, read its processor time and memory
 * from /proc, and time its exit. The results go to bench::reportAtMost with their limits.
 */
#include <unistd.h>

#include <QApplication>
#include <csignal>
#include <fstream>
#include <thread>

#include "agent/agent_state.h"
#include "desktop/drawing_bridge.h"
#include "figure.h"
#include "screens/session/remote_scroll_view.h"
#include "screens/session/remote_view.h"
#include "support/app/app_test.h"
#include "support/app/running_program.h"
#include "support/wait.h"

namespace {

using namespace zerb;

constexpr QSize kFullHd{1920, 1080};

// Repainting a whole 1920 x 1080 desktop in a window of this size, against copying that window.
double repaintRatio(QSize windowSize, qreal zoom) {
  RemoteView view(kFullHd, kDesktopApplication);
  const std::vector<uint16_t> pixels = test::desktopPicture(1920, 1080).rgb555();
  cWrapperBitBltSrcCopy({0, 0, 1920, 1080}, {pixels, 1920, 1080});
  view.resize(windowSize);
  view.show();
  view.scrollView()->setZoomScale(zoom);
  // Handles what showing and zooming left in the event queue, so that this work does not fall into
  // the timed calls.
  QApplication::processEvents();
  // Painted as into the window's backing store; handing that to the display is not counted.
  QImage window(windowSize, QImage::Format_RGB32);
  const double seconds = bench::secondsPerCall([&] { view.render(&window); });
  // The copy is as large as the window, not the desktop: 1600 x 900 at four bytes a pixel is
  // 5,760,000 bytes.
  return seconds / bench::memcpySeconds(window.sizeInBytes());
}

double processorSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string skipped;
  // Passes the first 13 fields, which leaves user and system time, both in clock ticks. The
  // program's name is one of those skipped, so it must hold no space, or the count would shift.
  for (int field = 1; field < 14; ++field) stat >> skipped;
  double user = 0;
  double system = 0;
  stat >> user >> system;
  return (user + system) / sysconf(_SC_CLK_TCK);
}

double residentMegabytes(pid_t pid) {
  double total = 0;
  double resident = 0;
  std::ifstream("/proc/" + std::to_string(pid) + "/statm") >> total >> resident;
  // statm counts in pages: 25,600 resident pages of 4096 bytes give 104.9.
  return resident * sysconf(_SC_PAGESIZE) / 1e6;
}

// The real program, filling a 1920 x 1080 screen with a desktop of that size.
void measureRunningSession() {
  constexpr uint32_t kBackdrop = 0xFF00FF;
  constexpr std::chrono::seconds kIdleTime{5};
  const test::TestProfile profile;
  test::settleProfile({});
  const test::TrustedAuthority authority;
  test::RdpServer server({.width = 1920, .height = 1080});
  server.desktop().paint(test::solidPicture(1920, 1080, kBackdrop));
  const std::string file = server.dir().file("desk.rdp");
  std::ofstream(file) << "full address:s:127.0.0.1\nserver port:i:" << server.port()
                      << "\nusername:s:ada\ntessaravund password:s:secret"
                      << "\ndesktopwidth:i:1920\ndesktopheight:i:1080\n";

  test::RunningProgram program(profile.path(), {"--device", "tablet", file}, kFullHd);
  const bool connected = test::waitUntil([&] { return program.shows(kBackdrop); });
  program.xdotool({"search", "--onlyvisible", "--class", "tessaravund", "windowmove", "0", "0",
                   "windowsize", "1920", "1080"});
  // The flat backdrop makes the session's size measurable: once its colour spans more than 1800
  // pixels, the window has grown to nearly the whole screen.
  if (!connected || !test::waitUntil([&] { return program.find(kBackdrop).width() > 1800; })) {
    throw std::runtime_error("The session did not come up");
  }
  // The detailed picture replaces the backdrop only now, as the checks above look for the flat
  // colour. The pause keeps the work of showing it out of the idle figure.
  server.desktop().paint(test::desktopPicture(1920, 1080));
  std::this_thread::sleep_for(2s);

  const pid_t pid = program.process().pid();
  const double before = processorSeconds(pid);
  std::this_thread::sleep_for(kIdleTime);
  // Over the 5 seconds, 0.05 seconds of processor time make 1 percent, which is the limit.
  bench::reportAtMost("idle session, percent of a core",
                      100 * (processorSeconds(pid) - before) / kIdleTime.count(), 1);
  bench::reportAtMost("1920x1080 session, resident MB", residentMegabytes(pid), 120);

  const TimePoint signalled = Clock::now();
  program.process().signal(SIGTERM);
  program.process().wait();
  bench::reportAtMost("SIGTERM in a session to exit, seconds",
                      std::chrono::duration<double>(Clock::now() - signalled).count(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  bench::reportAtMost("repaint 1920x1080 at 1:1 / memcpy", repaintRatio(kFullHd, 1), 3);
  bench::reportAtMost("repaint 1920x1080 zoomed in / memcpy", repaintRatio(kFullHd, 1.5), 5);
  bench::reportAtMost("repaint 1920x1080 fitted to 1600x900 / memcpy", repaintRatio({1600, 900}, 0),
                      5);
  measureRunningSession();
}
