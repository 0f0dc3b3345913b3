// A value that one thread replaces while others use it.
#pragma once

#include <memory>
#include <mutex>

namespace zerb::channels {

// A reader keeps the value that it got alive, so nobody holds a lock while using it.
template <typename T>
class SharedSlot {
 public:
  void set(T value) {
    auto fresh = std::make_shared<const T>(std::move(value));
    const std::lock_guard lock(mutex_);
    value_.swap(fresh);
  }

  std::shared_ptr<const T> get() const {
    const std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_ = std::make_shared<const T>();
};

}  // namespace zerb::channels
