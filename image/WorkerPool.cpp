#include "image/WorkerPool.h"

#include <initializer_list>

namespace corvantix {

namespace {

PoolWorker workers[kMaxPoolWorkers];
int32_t reserved = 0;  // the first workers, which have their events

void workerMain(void* raw) {
  PoolWorker& worker = *static_cast<PoolWorker*>(raw);
  for (;;) {
    waitForEvent(worker.start);
    if (!worker.work) return;
    worker.work(worker);
  }
}

bool makeEvents(PoolWorker& worker) {
  worker.start = createEvent();
  worker.done = createEvent();
  worker.copied = createEvent();
  if (worker.start && worker.done && worker.copied) return true;
  for (EventHandle event : {worker.start, worker.done, worker.copied})
    if (event) closeEvent(event);
  worker = PoolWorker{};
  return false;
}

// Threads left running when the library is unloaded would run code that is gone.
struct PoolShutdown {
  ~PoolShutdown() { stopWorkerPool(); }
} shutdown;

}  // namespace

bool reservePoolWorkers(int32_t count, size_t stackBytes) {
  if (count > kMaxPoolWorkers) count = kMaxPoolWorkers;
  for (; reserved < count; ++reserved) {
    PoolWorker& worker = workers[reserved];
    if (!makeEvents(worker)) return false;
    worker.thread = startThread(workerMain, &worker, stackBytes);
  }
  // A worker that got no thread before may get one now.
  ThreadHandle threads[kMaxPoolWorkers];
  for (int32_t i = 0; i < count; ++i) {
    if (!workers[i].thread) workers[i].thread = startThread(workerMain, &workers[i], stackBytes);
    threads[i] = workers[i].thread;
  }
  followCallerAffinity(threads, count);
  return true;
}

PoolWorker& poolWorker(int32_t index) { return workers[index]; }

void handOver(PoolWorker& worker, void (*work)(PoolWorker& worker)) {
  if (!worker.thread) return work(worker);
  worker.work = work;
  setEvent(worker.start);
}

void stopWorkerPool() {
  for (int32_t i = 0; i < reserved; ++i) {
    PoolWorker& worker = workers[i];
    if (worker.thread) {
      worker.work = nullptr;
      setEvent(worker.start);
      joinThread(worker.thread);
    }
    closeEvent(worker.start);
    closeEvent(worker.done);
    closeEvent(worker.copied);
    worker = PoolWorker{};
  }
  reserved = 0;
}

}  // namespace corvantix
