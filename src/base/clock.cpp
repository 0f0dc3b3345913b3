/*
 * Adds the time that tests have skipped to the system's clocks, and cuts sleeps into slices so
 * that a sleeping thread notices a skip. The counters are atomic because any thread may read them
 * while a test advances.
 */
#include "base/clock.h"

#include <algorithm>
#include <atomic>

namespace zerb {
namespace {

constexpr Duration kTestSlice = 5ms;
// Keeps "for ever" from overflowing the system's time-out types.
constexpr Duration kLongestSlice = 24h;

std::atomic<int> gTestClocks = 0;
std::atomic<Duration::rep> gSkipped = 0;
std::atomic<Duration::rep> gWallSkipped = 0;

}  // namespace

TimePoint Clock::now() {
  return std::chrono::steady_clock::now() + Duration(gSkipped.load());
}

WallTime Clock::wallNow() {
  return std::chrono::system_clock::now() + Duration(gWallSkipped.load());
}

Duration Clock::sleepSlice(Duration wanted) {
  return std::min(wanted, gTestClocks > 0 ? kTestSlice : kLongestSlice);
}

TestClock::TestClock() {
  ++gTestClocks;
}

TestClock::~TestClock() {
  // Only the calendar is restored; gSkipped stays, or monotonic time would go back.
  if (--gTestClocks == 0) gWallSkipped = 0;
}

void TestClock::advance(Duration by) {
  // The calendar moves first, so a thread that sees the monotonic skip also sees the new date.
  gWallSkipped += by.count();
  gSkipped += by.count();
}

Duration Deadline::remaining() const {
  return std::max(when_ - Clock::now(), Duration::zero());
}

int Deadline::pollTimeoutMs() const {
  const Duration slice = Clock::sleepSlice(remaining());
  // Rounds up: 0.3 ms left gives 1, where 0 would make the caller's loop spin.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
}

void Deadline::extend(Duration by) {
  // Adding to "never" would overflow.
  if (when_ != TimePoint::max()) when_ += by;
}

}  // namespace zerb
