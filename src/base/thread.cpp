#include "base/thread.h"

#include <pthread.h>

namespace zerb {

void setThreadName(const std::string& name) {
  constexpr size_t kLongestName = 15;
  ::pthread_setname_np(::pthread_self(), name.substr(0, kLongestName).c_str());
}

Thread::Thread(std::string name, std::function<void(const StopSignal&)> body)
    : thread_([this, name = std::move(name), body = std::move(body)] {
        setThreadName(name);
        body(stop_);
        finished_ = true;
      }) {}

Thread::~Thread() {
  requestStop();
  join();
}

void Thread::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace zerb
