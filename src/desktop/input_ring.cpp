#include "desktop/input_ring.h"

#include <algorithm>
#include <span>

namespace zerb {
namespace {

bool isRelease(const buffered_input& event) {
  if (event.type == kInputMouse) return (event.flags & (kMouseMove | kMousePressed)) == 0;
  return event.type != kInputWheel && (event.flags & kKeyReleased) != 0;
}

bool releasesTheSame(const buffered_input& a, const buffered_input& b) {
  return a.type == b.type && a.flags == b.flags && (a.type == kInputMouse || a.p1 == b.p1);
}

}  // namespace

InputRing bufferedInputs;

bool InputRing::push(buffered_input event) {
  std::lock_guard lock(mutex_);
  if (events_.size() >= kCapacity) {
    if (!isRelease(event)) return false;
    // No press gets into a full ring, so one release for each key is enough and bounds the excess.
    const auto excess = std::span(events_).subspan(kCapacity);
    const auto same = [&](const buffered_input& queued) { return releasesTheSame(queued, event); };
    if (std::ranges::any_of(excess, same)) return true;
  }
  events_.push_back(event);
  if (events_.size() == 1) wakeup_.signal();
  return true;
}

size_t InputRing::room() const {
  std::lock_guard lock(mutex_);
  return kCapacity - std::min(events_.size(), kCapacity);
}

void InputRing::drain(std::vector<buffered_input>& events) {
  events.clear();
  std::lock_guard lock(mutex_);
  if (events_.empty()) return;
  events.assign(events_.begin(), events_.end());
  events_.clear();
  wakeup_.drain();
}

void InputRing::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  wakeup_.drain();
}

int InputRing::wakeDescriptor() const {
  return wakeup_.fd();
}

}  // namespace zerb
