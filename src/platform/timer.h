// Main-thread timers. They run by the program's clock (base/clock.h), so a test can skip ahead.
#pragma once

#include <functional>
#include <memory>

#include "base/clock.h"

class QObject;

namespace zerb::platform {

// Stops when it is destroyed. Its action may restart, stop or destroy it.
class Timer {
 public:
  using Action = std::function<void()>;

  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Either call replaces whatever was scheduled before. Missed repeats are not made up for.
  void start(Duration delay, Action action);
  void startRepeating(Duration interval, Action action);

  void stop();
  bool isActive() const;

  struct Entry;

 private:
  std::shared_ptr<Entry> entry_;
};

// Runs the action once after the delay, unless `context` is destroyed first.
void callAfter(Duration delay, QObject* context, Timer::Action action);

// Runs every timer that is due. The event loop does this by itself; a test that has moved the clock
// calls it to have the timers catch up at once, also those started before its TestClock existed.
void fireDueTimers();

}  // namespace zerb::platform
