// The loop of the library's thread: messages from other threads, timers and socket events.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "p2p/base/socket_server.h"

namespace zerb::p2p {

class Timer;

// Post, Send and isCurrent are for any thread, the rest for the thread that runs the loop.
class MessageLoop {
 public:
  using Message = std::function<void()>;

  PhysicalSocketServer& socketServer() { return server_; }

  // Makes the calling thread the loop's own, ahead of Run.
  void adoptCurrentThread() { owner_ = std::this_thread::get_id(); }
  bool isCurrent() const { return owner_.load() == std::this_thread::get_id(); }

  // Runs until Stop, and then calls finish().
  void Run();
  // One round, which waits for work until `deadline` at most. False when the loop should end.
  bool runOnce(Deadline deadline);
  void Stop() { stopping_ = true; }
  // Drops the waiting messages, releases their senders, and refuses any more.
  void finish();

  // False when the loop has finished. Messages run in the order of posting.
  bool Post(Message message);
  // Waits until the message has run (true) or been dropped; runs it at once on the loop's thread.
  bool Send(const Message& message);

 private:
  friend class Timer;
  using TimerQueue = std::multimap<TimePoint, Timer*>;

  void runMessages();
  void runTimers();
  Deadline nextWork();

  PhysicalSocketServer server_;
  TimerQueue timers_;
  bool stopping_ = false;
  std::atomic<std::thread::id> owner_;
  std::mutex mutex_;
  std::vector<Message> messages_;
  bool finished_ = false;
};

// Runs `handler` on the loop, once for each start. With no delay it is the way to get out of a
// callback before doing something. Destroying the timer cancels it, and the handler may do so.
class Timer {
 public:
  Timer(MessageLoop& loop, std::function<void()> handler)
      : loop_(loop), handler_(std::move(handler)) {}
  ~Timer() { stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Starts the timer, unless it is already due sooner.
  void fireWithin(Duration delay);
  void stop();
  bool isActive() const { return entry_.has_value(); }

 private:
  friend class MessageLoop;

  MessageLoop& loop_;
  std::function<void()> handler_;
  std::optional<MessageLoop::TimerQueue::iterator> entry_;
};

}  // namespace zerb::p2p
