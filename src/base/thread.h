// A named thread whose owner stops and joins it.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "base/fd.h"

namespace zerb {

// Shown by debuggers; the system keeps the first 15 bytes.
void setThreadName(const std::string& name);

// Runs `body` at once; it must return soon after its stop signal is requested. The destructor stops
// and joins, so declare a Thread after the members that its body uses.
class Thread {
 public:
  Thread(std::string name, std::function<void(const StopSignal&)> body);
  ~Thread();

  void requestStop() { stop_.request(); }
  // Waits for the body to return. Not to be called from the thread itself.
  void join();
  bool finished() const { return finished_; }
  bool isCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

 private:
  StopSignal stop_;
  std::atomic<bool> finished_ = false;
  std::thread thread_;
};

}  // namespace zerb
