// Blocking work, such as a name lookup, kept off the thread that serves the sockets.
#pragma once

#include <functional>

#include "base/thread.h"
#include "p2p/base/socket_server.h"

namespace zerb::p2p {

// Runs `work` on a thread of its own and then `done`, with the result, on the server's thread.
// Destroying it stops the work and cancels `done`; `done` itself may destroy it.
template <typename Result>
class SignalThread {
 public:
  SignalThread(PhysicalSocketServer& server, std::function<Result(const StopSignal&)> work,
               std::function<void(Result)> done)
      : finished_(server,
                  [this, done = std::move(done)] {
                    thread_.join();
                    done(std::move(result_));
                  }),
        thread_("p2p lookup", [this, work = std::move(work)](const StopSignal& stop) {
          result_ = work(stop);
          finished_.Signal();
        }) {}

 private:
  Result result_{};
  EventDispatcher finished_;
  Thread thread_;
};

}  // namespace zerb::p2p
