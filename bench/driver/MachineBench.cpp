// The machine's own scaling, for reading the render's speed-up: the same chains of independent
// multiplications on one thread, then on every processor at once. Their speed-up (processors ×
// the one-thread time ÷ the all-thread time) shows what the processors give work that needs
// nothing but arithmetic; virtual processors that share physical cores give far less than their
// number.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/ProcessorCount.h"

namespace corvantix {

namespace {

uint32_t multiplyChains() {
  uint32_t a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8;
  for (int32_t i = 0; i < 50'000'000; ++i) {
    a = a * 3 + b, b = b * 5 + c, c = c * 7 + d, d = d * 9 + e;
    e = e * 11 + f, f = f * 13 + g, g = g * 15 + h, h = h * 17 + a;
  }
  return a + b + c + d + e + f + g + h;
}

// Argument: threads (0: one per processor).
void BM_MachineArithmetic(benchmark::State& state) {
  const int32_t threads = state.range(0) == 0 ? processorCount() : static_cast<int32_t>(state.range(0));
  std::vector<uint32_t> results(static_cast<size_t>(threads));
  for (auto _ : state) {
    std::vector<std::thread> running;
    for (uint32_t& result : results) running.emplace_back([&result] { result = multiplyChains(); });
    for (std::thread& thread : running) thread.join();
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["threads"] = threads;
}

}  // namespace

BENCHMARK(BM_MachineArithmetic)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace corvantix
