/*
 * Turns signals, window events and the end of the event loop into calls on the delegate. An ending
 * signal or a closed window leads to QCoreApplication::exit(0), and aboutToQuit then runs
 * terminate(). Focus and minimising go through setActive() and setMinimized(), which call the
 * delegate only when state_ moves, so a repeated window signal reports nothing twice.
 */
#include "platform/life_cycle.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWindow>
#include <array>
#include <cerrno>
#include <csignal>

namespace zerb::platform {
namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

// Made once and never closed, so that a handler still running on another thread is safe.
int gSignalEvent = -1;

// A handler can interrupt any code, so it just wakes the event loop through the eventfd and puts
// errno back for the code it interrupted.
void noteSignal(int /*number*/) {
  const int savedErrno = errno;
  eventfd_write(gSignalEvent, 1);
  errno = savedErrno;
}

void setEndingSignalHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART | SA_RESETHAND;  // A second signal ends a program that hangs.
  for (const int number : kEndingSignals) sigaction(number, &action, nullptr);
}

}  // namespace

LifeCycle::LifeCycle(LifeCycleDelegate& delegate) : delegate_(delegate) {
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          &LifeCycle::terminate);
  catchSignals();
}

LifeCycle::~LifeCycle() {
  setEndingSignalHandler(SIG_DFL);
}

void LifeCycle::catchSignals() {
  if (gSignalEvent < 0) gSignalEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without an eventfd no handler is installed, and the signals keep the action they had.
  if (gSignalEvent < 0) return;
  auto* notifier = new QSocketNotifier(gSignalEvent, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [] {
    eventfd_t count = 0;
    // Reading sets the counter back to zero; otherwise the notifier would fire again at once.
    eventfd_read(gSignalEvent, &count);
    QCoreApplication::exit(0);
  });
  setEndingSignalHandler(noteSignal);
}

void LifeCycle::watch(QWindow* window) {
  window->installEventFilter(this);
  connect(window, &QWindow::activeChanged, this, [this, window] { setActive(window->isActive()); });
  connect(window, &QWindow::windowStateChanged, this, [this, window](Qt::WindowState state) {
    // The order matters on restoring: setActive() ignores Background, so setMinimized() must first
    // move it to Inactive before a focused window can become Active.
    setMinimized(state == Qt::WindowMinimized);
    setActive(window->isActive());
  });
  setActive(window->isActive());
}

bool LifeCycle::eventFilter(QObject* /*watched*/, QEvent* event) {
  // A mirror on a second screen would otherwise keep the program alive.
  if (event->type() == QEvent::Close) QCoreApplication::exit(0);
  return false;
}

void LifeCycle::setActive(bool active) {
  if (active && state_ == State::Inactive) {
    state_ = State::Active;
    delegate_.applicationDidBecomeActive();
  } else if (!active && state_ == State::Active) {
    state_ = State::Inactive;
    delegate_.applicationWillResignActive();
  }
}

void LifeCycle::setMinimized(bool minimized) {
  // Minimising an active window goes from Active to Inactive to Background, so the delegate hears
  // of the lost focus first.
  if (minimized) setActive(false);
  if (minimized && state_ == State::Inactive) {
    state_ = State::Background;
    delegate_.applicationDidEnterBackground();
  } else if (!minimized && state_ == State::Background) {
    state_ = State::Inactive;
    delegate_.applicationWillEnterForeground();
  }
}

void LifeCycle::terminate() {
  if (state_ == State::Terminated) return;
  // No branch of setActive() or setMinimized() leaves Terminated, so window changes during
  // shutdown report nothing.
  state_ = State::Terminated;
  delegate_.applicationWillTerminate();
}

}  // namespace zerb::platform
