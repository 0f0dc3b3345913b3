// Handing work to the main thread, where the widgets live.
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace zerb::platform {

using Task = std::function<void()>;

bool isMainThread();

// Queues the task, also when called on the main thread. Tasks run in the order they were posted.
void postToMainThread(Task task);

// As above, but the task is dropped when `context`, which must be alive during this call, is
// destroyed first.
void postToMainThread(QObject* context, Task task);

// One owner's line to the main thread. The owner closes it before joining its worker threads,
// which releases those that wait in `call`. Copies of `handle()` may outlive the owner.
class MainThreadLine {
  struct State;

 public:
  // May be copied to, and used from, any thread.
  class Handle {
   public:
    // Queues the task; it is dropped when the line closes first.
    void post(Task task) const;

    // Runs the task on the main thread, at once when already there, and waits for it. False when
    // the line closed before the task began. A task that closes the line releases its caller
    // there and then.
    bool call(const Task& task) const;

   private:
    friend class MainThreadLine;
    explicit Handle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  MainThreadLine();
  ~MainThreadLine();  // Closes the line.
  MainThreadLine(const MainThreadLine&) = delete;
  MainThreadLine& operator=(const MainThreadLine&) = delete;

  Handle handle() const { return handle_; }
  void post(Task task) const { handle_.post(std::move(task)); }
  bool call(const Task& task) const { return handle_.call(task); }

  // Main thread only. Final: an owner that starts afresh makes a new line.
  void close();

 private:
  Handle handle_;
};

}  // namespace zerb::platform
