/*
 * Keeps a fixed array of workers, filled from the front, whose threads sleep between pieces of
 * work. reservePoolWorkers makes events and tries to start a thread for the first workers,
 * handOver stores a function and sets the start event, and workerMain runs it and waits again.
 * stopWorkerPool sends a null function through the same event to end a thread.
 */
#include "image/WorkerPool.h"

#include <initializer_list>

namespace corvantix {

namespace {

PoolWorker workers[kMaxPoolWorkers];
int32_t reserved = 0;  // the first workers, which have their events
EventHandle callerWake = nullptr;

void workerMain(void* raw) {
  PoolWorker& worker = *static_cast<PoolWorker*>(raw);
  for (;;) {
    waitForEvent(worker.start);
    // Null work is the order to stop, so a handover must bring a real function.
    if (!worker.work) return;
    worker.work(worker);
  }
}

void clearWorker(PoolWorker& worker) {
  worker.start = worker.done = worker.wake = nullptr;
  worker.sleeping.store(false);
  worker.work = nullptr;
  worker.queue = nullptr;
  worker.thread = nullptr;
}

bool makeEvents(PoolWorker& worker) {
  worker.start = createEvent();
  worker.done = createEvent();
  worker.wake = createEvent();
  if (worker.start && worker.done && worker.wake) return true;
  // All three events or none: those that were made are closed, so a later call can begin this
  // worker afresh.
  for (EventHandle event : {worker.start, worker.done, worker.wake})
    if (event) closeEvent(event);
  clearWorker(worker);
  return false;
}

// Threads left running when the library is unloaded would run code that is gone.
struct PoolShutdown {
  ~PoolShutdown() { stopWorkerPool(); }
} shutdown;

}  // namespace

bool reservePoolWorkers(int32_t count, size_t stackBytes) {
  if (count > kMaxPoolWorkers) count = kMaxPoolWorkers;
  if (!callerWake && !(callerWake = createEvent())) return false;
  // Counting a worker only after its events exist lets a later call resume at the one that failed.
  // With reserved 4 and count 6, only workers 4 and 5 get events here.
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
  spreadOverCallerProcessors(threads, count);
  return true;
}

PoolWorker& poolWorker(int32_t index) { return workers[index]; }

EventHandle callerWakeEvent() { return callerWake; }

void handOver(PoolWorker& worker, void (*work)(PoolWorker& worker)) {
  if (!worker.thread) return work(worker);
  // Stored before the signal, because the woken thread reads it at once.
  worker.work = work;
  setEvent(worker.start);
}

void stopWorkerPool() {
  for (int32_t i = 0; i < reserved; ++i) {
    PoolWorker& worker = workers[i];
    if (worker.thread) {
      worker.work = nullptr;
      setEvent(worker.start);
      // The thread must have ended before its events are closed, since it waits on them.
      joinThread(worker.thread);
    }
    closeEvent(worker.start);
    closeEvent(worker.done);
    closeEvent(worker.wake);
    clearWorker(worker);
  }
  reserved = 0;
  if (callerWake) closeEvent(callerWake);
  callerWake = nullptr;
}

}  // namespace corvantix
