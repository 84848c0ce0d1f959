#include "hosts/imagefiles/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ProcessorCount.h"

namespace corvantix::hosts {

namespace {

// One call's pieces, taken by the calling thread and the pool's threads alike.
struct Pieces {
  size_t count = 0;
  const std::function<void(size_t)>* work = nullptr;
  std::atomic<size_t> next{0};
  void take() {
    for (size_t index; (index = next.fetch_add(1)) < count;) (*work)(index);
  }
};

// Threads started once, as many as there are processors besides the caller's, that wait for
// the next call's pieces. They live as long as the process.
class Pool {
 public:
  // Null when another call has the pool: that call's caller then works alone.
  static Pool* claim() {
    // Never destroyed: its threads may outlive static destruction. Without memory for it, every
    // caller works alone.
    static Pool* pool = []() -> Pool* {
      try {
        return new Pool;
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    }();
    return !pool || pool->busy_.exchange(true) ? nullptr : pool;
  }

  void run(Pieces& pieces) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pieces_ = &pieces;
      ++generation_;
      working_ = threads_;
    }
    wake_.notify_all();
    pieces.take();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return working_ == 0; });
    pieces_ = nullptr;
    busy_.store(false);
  }

 private:
  Pool() {
    const size_t wanted = size_t(std::max(processorCount(), 1)) - 1;
    for (size_t i = 0; i < wanted; ++i) {
      try {
        std::thread(&Pool::serve, this).detach();
      } catch (const std::exception&) {
        break;  // no more threads or no memory for them: those started share the pieces
      }
      ++threads_;
    }
  }

  void serve() {
    uint64_t seen = 0;
    for (;;) {
      Pieces* pieces = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        pieces = pieces_;
      }
      pieces->take();
      std::lock_guard<std::mutex> lock(mutex_);
      if (--working_ == 0) done_.notify_one();
    }
  }

  std::atomic<bool> busy_{false};
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  Pieces* pieces_ = nullptr;
  uint64_t generation_ = 0;
  size_t threads_ = 0, working_ = 0;
};

}  // namespace

void runInParallel(size_t count, const std::function<void(size_t index)>& work) {
  Pieces pieces;
  pieces.count = count;
  pieces.work = &work;
  Pool* pool = count > 1 ? Pool::claim() : nullptr;
  if (pool)
    pool->run(pieces);
  else
    pieces.take();
}

}  // namespace corvantix::hosts
