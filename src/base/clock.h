// The one clock from which every wait and timer takes its time, so that a test can skip ahead.
#pragma once

#include <chrono>

namespace zerb {

using namespace std::chrono_literals;

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

struct Clock {
  // Monotonic time, for intervals.
  static TimePoint now();
  // Calendar time, for dates.
  static WallTime wallNow();
  // How long to really sleep for `wanted` to pass. It is all of it, unless a TestClock exists: then
  // it is a few milliseconds at most, after which the sleeper must look at now() again.
  static Duration sleepSlice(Duration wanted);
};

// Lets a test move the clock forward while real time keeps running. Make it before the waits that
// it shall cut short begin. Monotonic time never goes back; the calendar is restored at the end.
class TestClock {
 public:
  TestClock();
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void advance(Duration by);
};

// The moment at which a wait gives up. A duration converts to it: `sendAll(fd, bytes, 30s)`.
class Deadline {
 public:
  template <typename Rep, typename Period>
  Deadline(std::chrono::duration<Rep, Period> fromNow)
      : when_(Clock::now() + std::chrono::duration_cast<Duration>(fromNow)) {}
  static Deadline at(TimePoint when) { return Deadline(when); }
  static Deadline never() { return Deadline(TimePoint::max()); }

  TimePoint when() const { return when_; }
  bool expired() const { return Clock::now() >= when_; }
  // Zero once it has expired.
  Duration remaining() const;
  // The time-out for one call of poll, which may end before the deadline: loop until expired().
  int pollTimeoutMs() const;
  // Gives back time that shall not count, such as that spent waiting for the user.
  void extend(Duration by);

  auto operator<=>(const Deadline&) const = default;

 private:
  explicit Deadline(TimePoint when) : when_(when) {}

  TimePoint when_;
};

// Waits on a condition variable until `ready()` holds (true) or the deadline passes (false).
template <typename Condition, typename Lock, typename Predicate>
bool waitUntil(Condition& condition, Lock& lock, Deadline deadline, Predicate ready) {
  while (!ready()) {
    if (deadline.expired()) return false;
    condition.wait_for(lock, Clock::sleepSlice(deadline.remaining()));
  }
  return true;
}

}  // namespace zerb
