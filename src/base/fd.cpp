/*
 * Wraps descriptors and poll so that a wait ends on readiness, a deadline or a stop request. A
 * stop sets a flag and makes an eventfd readable, and waitReady polls that beside the caller's
 * descriptor.
 */
#include "base/fd.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace zerb {

void UniqueFd::reset(int fd) {
  const int savedErrno = errno;  // a failure's reason must survive the clean-up after it
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  errno = savedErrno;
}

// Non-blocking, so that drain returns at once when nothing was signalled.
Wakeup::Wakeup() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void Wakeup::signal() const {
  ::eventfd_write(fd(), 1);
}

void Wakeup::drain() const {
  eventfd_t count = 0;
  ::eventfd_read(fd(), &count);
}

void StopSignal::request() {
  // The flag goes first, so a thread woken by the descriptor finds it set.
  requested_ = true;
  wakeup_.signal();
}

void StopSignal::reset() {
  requested_ = false;
  wakeup_.drain();
}

bool StopSignal::sleepUntil(Deadline deadline) const {
  // Leaves the signal unread, so it wakes every sleeper until reset.
  return waitReady(fd(), POLLIN, deadline) == IoStatus::TimedOut;
}

int pollUntil(std::span<pollfd> fds, Deadline deadline) {
  while (true) {
    const int ready = ::poll(fds.data(), fds.size(), deadline.pollTimeoutMs());
    if (ready < 0 && errno == EINTR) continue;
    // Zero before the deadline means only that one slice ended.
    if (ready != 0 || deadline.expired()) return ready;
  }
}

IoStatus waitReady(int fd, short events, Deadline deadline, const StopSignal* stop) {
  // poll ignores a negative descriptor and leaves its revents zero.
  pollfd fds[] = {{fd, events, 0}, {stop ? stop->fd() : -1, POLLIN, 0}};
  const int ready = pollUntil(fds, deadline);
  if (ready < 0) return IoStatus::Failed;
  // A stop wins even when the descriptor is ready too.
  if (fds[1].revents != 0) return IoStatus::Stopped;
  return ready == 0 ? IoStatus::TimedOut : IoStatus::Ok;
}

void setNonBlocking(int fd, bool nonBlocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

}  // namespace zerb
