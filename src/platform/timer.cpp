#include "platform/timer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <map>

namespace zerb::platform {

struct Timer::Entry {
  Action action;
  Duration interval = Duration::zero();  // Zero for a single shot.
  bool active = true;
};

namespace {

constexpr Duration kLongestSleep = 1h;

// All timers share one QTimer, which is set for the earliest of them.
class Schedule : public QObject {
 public:
  static Schedule& instance() {
    static QPointer<Schedule> schedule;
    if (!schedule) schedule = new Schedule(QCoreApplication::instance());
    return *schedule;
  }

  void add(const std::shared_ptr<Timer::Entry>& entry, TimePoint due) {
    std::erase_if(queue_, [](const auto& queued) { return queued.second.expired(); });
    queue_.emplace(due, entry);
    arm();
  }

  void fireDue() {
    const TimePoint now = Clock::now();
    while (!queue_.empty() && queue_.begin()->first <= now) {
      const auto queued = queue_.extract(queue_.begin());
      const std::shared_ptr<Timer::Entry> entry = queued.mapped().lock();
      if (!entry) continue;
      entry->active = entry->interval > Duration::zero();
      if (entry->active) {
        const TimePoint next = queued.key() + entry->interval;
        queue_.emplace(next > now ? next : now + entry->interval, entry);
      }
      arm();  // The action may run an event loop, such as that of a print dialog.
      entry->action();
    }
    arm();
  }

 private:
  explicit Schedule(QObject* parent) : QObject(parent) {
    alarm_.setSingleShot(true);
    alarm_.setTimerType(Qt::PreciseTimer);
    connect(&alarm_, &QTimer::timeout, this, &Schedule::fireDue);
  }

  void arm() {
    if (queue_.empty()) return alarm_.stop();
    const Duration wait = std::min(Deadline::at(queue_.begin()->first).remaining(), kLongestSleep);
    alarm_.start(std::chrono::ceil<std::chrono::milliseconds>(Clock::sleepSlice(wait)));
  }

  QTimer alarm_;
  std::multimap<TimePoint, std::weak_ptr<Timer::Entry>> queue_;
};

// A timer that its QObject parent owns.
struct OwnedTimer : QObject {
  using QObject::QObject;
  Timer timer;
};

}  // namespace

Timer::Timer() = default;
Timer::~Timer() = default;

void Timer::start(Duration delay, Action action) {
  entry_ = std::make_shared<Entry>(Entry{.action = std::move(action)});
  Schedule::instance().add(entry_, Clock::now() + delay);
}

void Timer::startRepeating(Duration interval, Action action) {
  start(interval, std::move(action));
  entry_->interval = std::max<Duration>(interval, 1ms);
}

void Timer::stop() {
  entry_.reset();
}

bool Timer::isActive() const {
  return entry_ && entry_->active;
}

void callAfter(Duration delay, QObject* context, Timer::Action action) {
  auto* owned = new OwnedTimer(context);
  owned->timer.start(delay, [owned, action = std::move(action)] {
    delete owned;
    action();
  });
}

void fireDueTimers() {
  Schedule::instance().fireDue();
}

}  // namespace zerb::platform
