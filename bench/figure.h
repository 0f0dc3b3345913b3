// What the benchmarks share. Each is a program with its own main() that measures some work and a
// baseline in the same run, and prints a line a figure: `name  ratio  target  ok|MISS`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zerb::bench {

// Seconds that one call of `work` takes: the best of several timed batches, which is the figure
// that other load on the machine disturbs least.
double secondsPerCall(const std::function<void()>& work);

// Seconds that memcpy takes for a buffer of this size.
double memcpySeconds(size_t bytes);

// How often operator new has been called so far, by any thread.
uint64_t allocationCount();

void reportAtMost(const std::string& name, double ratio, double target);
void reportAtLeast(const std::string& name, double ratio, double target);

}  // namespace zerb::bench
