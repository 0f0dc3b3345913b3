#include "p2p/base/message_loop.h"

#include <future>
#include <memory>

namespace zerb::p2p {

void MessageLoop::Run() {
  adoptCurrentThread();
  while (runOnce(Deadline::never())) continue;
  finish();
}

bool MessageLoop::runOnce(Deadline deadline) {
  runMessages();
  runTimers();
  return !stopping_ && server_.Wait(std::min(deadline, nextWork()));
}

void MessageLoop::finish() {
  std::vector<Message> dropped;
  const std::lock_guard lock(mutex_);
  finished_ = true;
  dropped.swap(messages_);
}

bool MessageLoop::Post(Message message) {
  {
    const std::lock_guard lock(mutex_);
    if (finished_) return false;
    messages_.push_back(std::move(message));
  }
  if (!isCurrent()) server_.WakeUp();
  return true;
}

bool MessageLoop::Send(const Message& message) {
  if (isCurrent()) {
    message();
    return true;
  }
  // Answers when the posted message is destroyed, whether it has run or not.
  struct Receipt {
    ~Receipt() { answer.set_value(ran); }
    std::promise<bool> answer;
    bool ran = false;
  };
  auto receipt = std::make_shared<Receipt>();
  std::future<bool> answer = receipt->answer.get_future();
  Post([&message, receipt = std::move(receipt)] {
    message();
    receipt->ran = true;
  });
  return answer.get();
}

void MessageLoop::runMessages() {
  std::vector<Message> batch;
  {
    const std::lock_guard lock(mutex_);
    batch.swap(messages_);
  }
  for (Message& message : batch) std::exchange(message, nullptr)();
}

void MessageLoop::runTimers() {
  // Timers started meanwhile wait for the next round, so they cannot starve the sockets.
  const TimePoint now = Clock::now();
  while (!timers_.empty() && timers_.begin()->first <= now) {
    Timer& timer = *timers_.begin()->second;
    timer.stop();
    const std::function<void()> handler = timer.handler_;
    handler();
  }
}

Deadline MessageLoop::nextWork() {
  const std::lock_guard lock(mutex_);
  if (!messages_.empty()) return 0s;
  return timers_.empty() ? Deadline::never() : Deadline::at(timers_.begin()->first);
}

void Timer::fireWithin(Duration delay) {
  const TimePoint due = Clock::now() + delay;
  if (entry_ && (*entry_)->first <= due) return;
  stop();
  entry_ = loop_.timers_.emplace(due, this);
}

void Timer::stop() {
  if (entry_) loop_.timers_.erase(*entry_);
  entry_.reset();
}

}  // namespace zerb::p2p
