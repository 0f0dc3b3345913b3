// Long runs of the whole application that look for growth. `./dev soak` runs them; CTest does not.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QThreadPool>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "base/clock.h"
#include "support/app/app_test.h"
#include "support/desktop_servers.h"
#include "support/process.h"
#include "support/wait.h"

namespace zerb {
namespace {

// Whether any thread of this process still has that name.
bool anyThreadNamed(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string taskName;
    if (std::getline(comm, taskName) && taskName == name) return true;
  }
  return false;
}

struct Usage {
  size_t heapKilobytes = 0;
  int threads = 0;
  int descriptors = 0;

  static Usage now() {
    // Qt paints with a pool that grows as it sees fit, each thread with its own wake-up descriptor.
    // Its threads are detached, and a loaded machine may still list one for a while after it has
    // told the pool that it is done. Such a thread is ending, not leaked, so it is waited for.
    QThreadPool::globalInstance()->waitForDone();
    (void)test::waitUntil([] { return !anyThreadNamed("Thread (pooled)"); });
    return {.heapKilobytes = (mallinfo2().uordblks + mallinfo2().hblkhd) / 1024,
            .threads = test::threadCount(),
            .descriptors = test::descriptorCount()};
  }
};

std::ostream& operator<<(std::ostream& out, const Usage& usage) {
  return out << usage.heapKilobytes << " KB of heap, " << usage.threads << " threads, "
             << usage.descriptors << " descriptors";
}

class Soak : public test::AppTest {
 protected:
  Soak() {
    test::settleProfile({test::localComputer(ConnectionKind::Rdp, "RDP", rdp_.port()),
                         test::localComputer(ConnectionKind::Vnc, "VNC", vnc_.port())});
    launch(test::kTabletLandscape);
  }

  void connectTo(const QString& name) {
    openComputer(name);
    ASSERT_TRUE(test::spinUntil([&] { return isInSession(); }));
  }

  void changePictureFor(Duration time) {
    unsigned seed = 0;
    for (const Deadline end(time); !end.expired() && isInSession();) {
      rdp_.desktop().paint(test::desktopPicture(640, 480, ++seed));
      const Deadline nextFrame(100ms);
      ASSERT_TRUE(test::spinUntil([&] { return nextFrame.expired(); }));
    }
  }

  static void expectNoGrowthSince(const Usage& before) {
    constexpr size_t kCacheAllowanceKilobytes = 512;
    test::settle();
    const Usage after = Usage::now();
    std::cout << "warmed up: " << before << "\nat the end: " << after << '\n';
    EXPECT_LE(after.heapKilobytes, before.heapKilobytes + kCacheAllowanceKilobytes);
    EXPECT_LE(after.threads, before.threads);
    EXPECT_LE(after.descriptors, before.descriptors);
  }

  test::TrustedAuthority authority_;
  test::RdpServer rdp_;
  test::VncServer vnc_{{.password = "secret"}};
};

TEST_F(Soak, TwoHundredRounds) {
  const auto runRounds = [&](int count) {
    for (int round = 0; round < count && !HasFailure(); ++round) {
      connectTo(round % 2 == 0 ? "RDP" : "VNC");
      disconnect();
    }
    test::settle();
  };
  runRounds(10);
  const Usage before = Usage::now();
  runRounds(200);
  expectNoGrowthSince(before);
}

TEST_F(Soak, TwentyMinutesOfAChangingPicture) {
  connectTo("RDP");
  changePictureFor(30s);
  const Usage before = Usage::now();
  changePictureFor(20min);
  EXPECT_TRUE(isInSession());
  expectNoGrowthSince(before);
}

}  // namespace
}  // namespace zerb
