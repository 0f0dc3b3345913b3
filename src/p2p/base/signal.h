// A notification with any number of receivers, all on one thread.
#pragma once

#include <functional>
#include <vector>

namespace zerb::p2p {

// There is no disconnecting: connect only to a signal of an object that ends no later than the
// receiver does. A slot must neither destroy the signal nor connect to it.
template <typename... Arguments>
class Signal {
 public:
  void connect(std::function<void(Arguments...)> slot) { slots_.push_back(std::move(slot)); }

  template <typename Receiver>
  void connect(Receiver* receiver, void (Receiver::*slot)(Arguments...)) {
    connect([receiver, slot](Arguments... arguments) { (receiver->*slot)(arguments...); });
  }

  void operator()(Arguments... arguments) const {
    for (const auto& slot : slots_) slot(arguments...);
  }

 private:
  std::vector<std::function<void(Arguments...)>> slots_;
};

}  // namespace zerb::p2p
