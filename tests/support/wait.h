// Waiting for a condition, so that no test depends on how fast the machine is.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zerb::test {

// Long enough for a heavily loaded machine. Only a failing test ever waits this long.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(30);

// Polls `condition` until it holds; false when `limit` passes first. Runs no event loop.
[[nodiscard]] inline bool waitUntil(const std::function<bool()>& condition,
                                    std::chrono::milliseconds limit = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace zerb::test
