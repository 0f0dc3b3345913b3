/*
 * Times work with Google Benchmark, prints ratios against their targets and counts the program's
 * allocations. Each measurement registers one benchmark, runs it with a reporter that keeps the
 * fastest repetition, and clears it again, so measurements must run one after another. The count
 * comes from replacing the global operator new, which affects the whole program that links this
 * code.
 */
#include "figure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace zerb::bench {
namespace {

constexpr int kBatches = 9;
constexpr double kBatchSeconds = 0.03;

std::atomic<uint64_t> gAllocations = 0;

class BestRun : public benchmark::BenchmarkReporter {
 public:
  // Returning false would make the library skip the run.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Repetitions also yield aggregates such as mean and median, which are not timings of their
      // own.
      if (run.run_type != Run::RT_Iteration) continue;
      // The time covers all iterations: 0.03 s over 300 of them is 0.0001 s a call.
      seconds = std::min(seconds, run.real_accumulated_time / static_cast<double>(run.iterations));
    }
  }

  double seconds = std::numeric_limits<double>::infinity();
};

void report(const std::string& name, double ratio, const char* relation, double target, bool met) {
  std::printf("%-56s %8.2f  %s %-6g %s\n", name.c_str(), ratio, relation, target,
              met ? "ok" : "MISS");
  std::fflush(stdout);
}

}  // namespace

double secondsPerCall(const std::function<void()>& work) {
  const auto batch = [&](benchmark::State& state) {
    for (auto _ : state) {
      work();
      // Makes the compiler assume that memory is read here, so it cannot drop the work's writes.
      benchmark::ClobberMemory();
    }
  };
  // Wall-clock time is needed because work may wait for sockets and other threads, which CPU time
  // would miss.
  benchmark::RegisterBenchmark("work", batch)
      ->MinTime(kBatchSeconds)
      ->Repetitions(kBatches)
      ->UseRealTime();
  BestRun best;
  benchmark::RunSpecifiedBenchmarks(&best);
  // A batch left registered would run again in the next measurement, with a reference to work that
  // is gone.
  benchmark::ClearRegisteredBenchmarks();
  return best.seconds;
}

double memcpySeconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  return secondsPerCall(
      [&] { benchmark::DoNotOptimize(std::memcpy(to.data(), from.data(), bytes)); });
}

uint64_t allocationCount() {
  return gAllocations;
}

void reportAtMost(const std::string& name, double ratio, double target) {
  report(name, ratio, "<=", target, ratio <= target);
}

void reportAtLeast(const std::string& name, double ratio, double target) {
  report(name, ratio, ">=", target, ratio >= target);
}

}  // namespace zerb::bench

[[gnu::noinline]] void* operator new(size_t size) {
  // Relaxed order is enough, as the counter guards no other data.
  zerb::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for zero bytes, which would look like a failure, so at least one is
  // requested.
  if (void* memory = std::malloc(std::max<size_t>(size, 1))) return memory;
  throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
  std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
  std::free(memory);
}
