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

// Threads started once, as many as there are processors besides the caller's, that wait for the
// next call's task and run it beside the caller. They live as long as the process.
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

  // Runs task on the calling thread and on every thread of the pool; returns when all returned.
  void run(const std::function<void()>& task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = &task;
      ++generation_;
      working_ = threads_;
    }
    wake_.notify_all();
    task();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return working_ == 0; });
    task_ = nullptr;
    busy_.store(false);
  }

 private:
  Pool() {
    const size_t wanted = usableProcessors() - 1;
    for (size_t i = 0; i < wanted; ++i) {
      try {
        std::thread(&Pool::serve, this).detach();
      } catch (const std::exception&) {
        break;  // no more threads or no memory for them: those started share the work
      }
      ++threads_;
    }
  }

  void serve() {
    uint64_t seen = 0;
    for (;;) {
      const std::function<void()>* task = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        task = task_;
      }
      (*task)();
      std::lock_guard<std::mutex> lock(mutex_);
      if (--working_ == 0) done_.notify_one();
    }
  }

  std::atomic<bool> busy_{false};
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void()>* task_ = nullptr;
  uint64_t generation_ = 0;
  size_t threads_ = 0, working_ = 0;
};

// The calling thread and the pool's threads run takePieces until each returns; the caller alone
// when there is one piece, or when another call has the pool.
void runOnThreads(size_t count, const std::function<void()>& takePieces) {
  Pool* pool = count > 1 ? Pool::claim() : nullptr;
  if (pool)
    pool->run(takePieces);
  else
    takePieces();
}

}  // namespace

size_t usableProcessors() { return size_t(std::max(processorCount(), 1)); }

void runInParallel(size_t count, const std::function<void(size_t index)>& work) {
  std::atomic<size_t> next{0};
  runOnThreads(count, [&] {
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
  runOnThreads(count, [&] {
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
