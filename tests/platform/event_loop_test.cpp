/*
 * Exercises timers, notifications, calls to the main thread, reachability, the single-instance
 * lock and the application's life cycle on a running Qt event loop. Time comes from a test clock,
 * so hours pass in one step, and the loop is then turned until the expected effect shows. Calls
 * that block until the main thread serves them run on a second thread, since the main thread has
 * to stay free to turn the loop. The life cycle is tested in a child process, because it ends by
 * quitting the application.
 */
#include <gmock/gmock.h>

#include <QWindow>
#include <csignal>
#include <future>

#include "platform/life_cycle.h"
#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/profile.h"
#include "platform/reachability.h"
#include "platform/single_instance.h"
#include "platform/timer.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb::platform {
namespace {

using test::spinUntil;
using testing::ElementsAre;

// Asks without waiting. Blocking here would stop the very loop that has to produce the result.
template <typename T>
bool isReady(const std::future<T>& result) {
  return result.wait_for(0s) == std::future_status::ready;
}

TEST(Timer, FollowsTheClockAndDiesWithItsOwner) {
  TestClock clock;
  QStringList fired;
  Timer late;
  Timer repeating;
  Timer stopped;
  auto suicidal = std::make_unique<Timer>();
  auto context = std::make_unique<QObject>();
  late.start(3h, [&] { fired += "late"; });
  repeating.startRepeating(1h, [&] { fired += "tick"; });
  stopped.start(40min, [&] { fired += "stopped"; });
  // The callback destroys the timer that is running it, so the timer must not touch itself
  // afterwards. It also stops the timer due ten minutes later, although the clock is already past
  // both.
  suicidal->start(30min, [&] {
    suicidal.reset();
    stopped.stop();
    fired += "first";
  });
  callAfter(20min, context.get(), [&] { fired += "orphan"; });
  // Destroying the context cancels the call that was tied to it.
  context.reset();

  // Two hourly ticks fall within 150 minutes, but only one is delivered: missed ticks are not made
  // up.
  clock.advance(150min);
  ASSERT_TRUE(spinUntil([&] { return fired.size() >= 2; }));
  EXPECT_THAT(fired, ElementsAre("first", "tick"));
  // The clock now stands at 211 minutes, past the three-hour timer and the next tick.
  clock.advance(61min);
  fireDueTimers();
  EXPECT_THAT(fired, ElementsAre("first", "tick", "late", "tick"));
  EXPECT_FALSE(late.isActive());
  EXPECT_TRUE(repeating.isActive());
}

TEST(Notifications, ReachLiveObserversOnTheMainThread) {
  QStringList heard;
  // Declared first so that the callback below can drop it. That happens while "name" is being
  // delivered, and the dropped observer must not hear even that notification.
  Observation second;
  const Observation first = observeNotification("name", [&](const QVariant& object) {
    EXPECT_TRUE(isMainThread());
    heard += object.toString();
    second.reset();
  });
  second = observeNotification("name", [&](const QVariant&) { heard += "removed"; });

  postNotification("other", "unheard");
  postNotification("name", "direct");
  // The join makes sure that the notification has been posted, yet it is not heard until the main
  // thread turns its loop.
  std::thread([] { postNotification("name", "queued"); }).join();
  EXPECT_THAT(heard, ElementsAre("direct"));
  test::settle();
  EXPECT_THAT(heard, ElementsAre("direct", "queued"));
}

TEST(MainThreadLine, RunsCallsOnTheMainThreadAndReleasesCallersWhenClosed) {
  MainThreadLine line;
  int runs = 0;
  // Adds one only when it runs on the main thread.
  const Task task = [&] { runs += isMainThread(); };
  // On the main thread the call has to run at once; queued, it would wait for itself.
  EXPECT_TRUE(line.call(task));
  auto served = std::async(std::launch::async, [&] { return line.call(task); });
  ASSERT_TRUE(spinUntil([&] { return isReady(served); }));
  EXPECT_TRUE(served.get());

  auto abandoned = std::async(std::launch::async, [&] { return line.call(task); });
  line.post(task);
  line.close();
  // The loop is not turned between the call and close(), so the caller is released with false,
  // whether it was already waiting or came too late.
  EXPECT_FALSE(abandoned.get());
  test::settle();
  // The two served calls are counted, and the posted one was dropped.
  EXPECT_EQ(runs, 2);
}

TEST(Reachability, ReportsChangesButNeverLosesThisMachine) {
  test::TestProfile profile;
  TestClock clock;
  std::vector<NetworkStatus> changes;
  const auto note = [&](NetworkStatus status) { changes.push_back(status); };
  const ReachabilityMonitor remote("office.example", note);
  const ReachabilityMonitor local("127.0.0.1", note);
  overrideNetworkStatus(NetworkStatus::NotReachable);
  for (int round = 0; round < 2; ++round) {
    clock.advance(5s);
    fireDueTimers();
  }
  // Both monitors share one list, so a single entry means that the remote one spoke once in two
  // rounds and the local one not at all.
  EXPECT_THAT(changes, ElementsAre(NetworkStatus::NotReachable));
}

TEST(SingleInstance, ASecondOneHandsItsReferenceToTheFirst) {
  test::TestProfile profile;
  ASSERT_TRUE(openProfile(profile.path() + '/' + QString(150, 'x')));  // Too long for a socket.
  QStringList handed;
  auto first = std::make_unique<SingleInstance>();
  ASSERT_EQ(first->claim({}), SingleInstance::Outcome::First);
  first->setHandOverHandler([&](const QString& reference) { handed += reference; });

  // The line break, the percent sign and the non-ASCII letter must arrive unchanged. An empty
  // reference is handed over as well.
  for (const QString reference : {"/a/ü\n100%.rdp", ""}) {
    auto second = std::async(std::launch::async, [&] { return SingleInstance().claim(reference); });
    ASSERT_TRUE(spinUntil([&] { return isReady(second); }));
    EXPECT_EQ(second.get(), SingleInstance::Outcome::HandedOver);
  }
  EXPECT_THAT(handed, ElementsAre("/a/ü\n100%.rdp", ""));

  // Once the first instance is gone, its claim must be free for the next one.
  first.reset();
  EXPECT_EQ(SingleInstance().claim({}), SingleInstance::Outcome::First);
}

struct RecordingDelegate : LifeCycleDelegate {
  void applicationDidBecomeActive() override { events += "active"; }
  void applicationWillResignActive() override { events += "resign"; }
  void applicationDidEnterBackground() override { events += "background"; }
  void applicationWillEnterForeground() override { events += "foreground"; }
  void applicationWillTerminate() override { events += "terminate"; }
  QStringList events;
};

// In a process of its own: an application that has quit runs no further event loops.
void liveAndDie() {
  RecordingDelegate delegate;
  LifeCycle lifeCycle(delegate);
  QWindow window;
  lifeCycle.watch(&window);
  window.show();
  window.requestActivate();
  // Without an active window the child leaves with code 1, and the test below fails.
  if (!spinUntil([&] { return window.isActive(); })) _exit(1);
  window.setWindowState(Qt::WindowMinimized);
  window.setWindowState(Qt::WindowNoState);
  // The signal comes before exec() is entered, so it has to be remembered until the loop runs.
  raise(SIGTERM);
  const int code = QCoreApplication::exec();
  // The death test matches its pattern against the child's standard error.
  fputs(qPrintable(delegate.events.join(' ')), stderr);
  _exit(code);
}

TEST(LifeCycleDeathTest, FollowsTheWindowAndEndsInOrderOnSigterm) {
  // This style starts the test program afresh for the child instead of only forking a process that
  // may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(liveAndDie(), testing::ExitedWithCode(0),
              "active resign background foreground active terminate$");
}

}  // namespace
}  // namespace zerb::platform
