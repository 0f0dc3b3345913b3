// Owned file descriptors, and waiting for them in a way that another thread can interrupt.
#pragma once

#include <poll.h>

#include <atomic>
#include <span>
#include <utility>

#include "base/clock.h"

namespace zerb {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueFd() { reset(); }

  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Wakes a thread that polls fd() for POLLIN. The thread drains it and then looks for its work.
class Wakeup {
 public:
  Wakeup();

  int fd() const { return fd_.get(); }
  void signal() const;
  void drain() const;

 private:
  UniqueFd fd_;
};

// Asks work on other threads to end. Once requested, fd() stays readable until reset().
class StopSignal {
 public:
  int fd() const { return wakeup_.fd(); }
  bool requested() const { return requested_; }
  void request();
  // For the owner, while nobody waits on it.
  void reset();
  // False when a stop cut the sleep short.
  bool sleepUntil(Deadline deadline) const;

 private:
  std::atomic<bool> requested_ = false;
  Wakeup wakeup_;
};

enum class IoStatus {
  Ok,
  Closed,  // by the peer, in order or with a reset
  TimedOut,
  Stopped,
  Failed,  // errno says why
};

// poll() on the project's clock, resumed after signals: the number of ready descriptors, 0 at the
// deadline, -1 on error. It looks at least once, even when the deadline has passed.
int pollUntil(std::span<pollfd> fds, Deadline deadline);

// Waits for POLLIN or POLLOUT. A hang-up or error counts as ready: the next call reports it.
IoStatus waitReady(int fd, short events, Deadline deadline, const StopSignal* stop = nullptr);

void setNonBlocking(int fd, bool nonBlocking = true);

}  // namespace zerb
