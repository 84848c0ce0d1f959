#include "hosts/imagefiles/ParallelWork.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace corvantix::hosts {

namespace {

size_t processors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  return sched_getaffinity(0, sizeof mask, &mask) == 0 ? size_t(std::max(CPU_COUNT(&mask), 1)) : 1;
}

}  // namespace

void runInParallel(size_t count, const std::function<void(size_t index)>& work) {
  std::atomic<size_t> next{0};
  const auto takePieces = [&] {
    for (size_t index; (index = next.fetch_add(1)) < count;) work(index);
  };
  std::vector<std::thread> helpers;
  const size_t wanted = std::min(processors(), count);
  try {
    helpers.reserve(wanted);
    for (size_t i = 1; i < wanted; ++i) helpers.emplace_back(takePieces);
  } catch (const std::exception&) {
    // No more threads or no memory for them: those started and this one share the pieces.
  }
  takePieces();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace corvantix::hosts
