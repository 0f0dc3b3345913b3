#include "platform/main_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace zerb::platform {

bool isMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && application->thread() == QThread::currentThread();
}

void postToMainThread(Task task) {
  postToMainThread(QCoreApplication::instance(), std::move(task));
}

void postToMainThread(QObject* context, Task task) {
  if (context != nullptr) QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

struct MainThreadLine::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;

  bool isOpen() {
    const std::lock_guard lock(mutex);
    return !closed;
  }
};

void MainThreadLine::Handle::post(Task task) const {
  postToMainThread([state = state_, task = std::move(task)] {
    if (state->isOpen()) task();
  });
}

bool MainThreadLine::Handle::call(const Task& task) const {
  const std::shared_ptr<State> state = state_;  // The task may destroy the line.
  if (isMainThread()) {
    if (!state->isOpen()) return false;
    task();
    return true;
  }

  // The task runs on a copy, and a close releases the caller even in the middle of it: the task
  // itself may be what closes the line and joins the calling thread.
  enum class Progress { Queued, Running, Done };
  const auto progress = std::make_shared<Progress>(Progress::Queued);
  const auto advance = [state, progress](Progress next) {
    const std::lock_guard lock(state->mutex);
    *progress = next;
    state->changed.notify_all();
  };
  post([task, advance] {
    advance(Progress::Running);
    task();
    advance(Progress::Done);
  });
  std::unique_lock lock(state->mutex);
  state->changed.wait(lock, [&] { return *progress == Progress::Done || state->closed; });
  return *progress != Progress::Queued;
}

MainThreadLine::MainThreadLine() : handle_(std::make_shared<State>()) {}

MainThreadLine::~MainThreadLine() {
  close();
}

void MainThreadLine::close() {
  const std::lock_guard lock(handle_.state_->mutex);
  handle_.state_->closed = true;
  handle_.state_->changed.notify_all();
}

}  // namespace zerb::platform
