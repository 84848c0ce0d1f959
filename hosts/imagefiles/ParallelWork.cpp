#include "hosts/imagefiles/ParallelWork.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace corvantix::hosts {

namespace {

// The calling thread and up to `wanted` - 1 helpers run takePieces until each returns.
void runOnThreads(size_t wanted, const std::function<void()>& takePieces) {
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(wanted);
    for (size_t i = 1; i < wanted; ++i) helpers.emplace_back(takePieces);
  } catch (const std::exception&) {
    // No more threads or no memory for them: those started and this one share the pieces.
  }
  takePieces();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

size_t usableProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  return sched_getaffinity(0, sizeof mask, &mask) == 0 ? size_t(std::max(CPU_COUNT(&mask), 1)) : 1;
}

void runInParallel(size_t count, const std::function<void(size_t index)>& work) {
  std::atomic<size_t> next{0};
  runOnThreads(std::min(usableProcessors(), count), [&] {
    for (size_t index; (index = next.fetch_add(1)) < count;) work(index);
  });
}

bool runInParallelInOrder(size_t count, size_t ahead, const std::function<void(size_t index)>& make,
                          const std::function<bool(size_t index)>& use) {
  ahead = std::max<size_t>(ahead, 1);
  std::mutex lock;
  std::condition_variable roomAhead;
  std::vector<char> made(count, 0);
  size_t next = 0, used = 0;
  bool inUse = false, stopped = false;
  runOnThreads(std::min(usableProcessors(), count), [&] {
    for (;;) {
      size_t index;
      {
        std::unique_lock held(lock);
        roomAhead.wait(held, [&] { return stopped || next >= count || next < used + ahead; });
        if (stopped || next >= count) return;
        index = next++;
      }
      make(index);
      std::unique_lock held(lock);
      made[index] = 1;
      // Whoever is using pieces takes this one too once it reaches it.
      if (inUse) continue;
      inUse = true;
      while (!stopped && used < count && made[used]) {
        const size_t piece = used;
        held.unlock();
        const bool fine = use(piece);
        held.lock();
        stopped = !fine;
        ++used;
        roomAhead.notify_all();
      }
      inUse = false;
    }
  });
  return !stopped && used == count;
}

}  // namespace corvantix::hosts
