// The dispatcher's worker threads: started when a dispatch first needs them and kept for the
// process, so a render starts no thread of its own. Each worker waits on its start event and
// runs what the calling thread handed it; the work signals back through the worker's events.
// The workers are stopped and joined when the library is unloaded or the process ends. Only
// the calling thread hands work over.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Threads.h"

namespace corvantix {

struct JobQueue;

struct PoolWorker {
  EventHandle start;           // the calling thread hands over work
  EventHandle done;            // the work handed over has ended
  EventHandle wake;            // a sleeping worker of a dispatch has jobs to claim, or none will come
  std::atomic<bool> sleeping;  // waits for wake; whoever clears it first owes or skips the signal
  void (*work)(PoolWorker& worker);
  JobQueue* queue;      // the dispatch the worker serves
  ThreadHandle thread;  // null: the calling thread runs the work itself
};

constexpr int32_t kMaxPoolWorkers = 100;

// Makes sure the first `count` workers (at most kMaxPoolWorkers) exist, with a thread where one
// can be had, allowed the processors the calling thread has now (one each when it is held to some
// of the machine's and there are as many workers). False when their events cannot be made.
bool reservePoolWorkers(int32_t count, size_t stackBytes);
PoolWorker& poolWorker(int32_t index);
// The calling thread's own event, which workers signal whenever something it may wait for has
// happened; a signal may be stale, so the waiter looks again at what it waits for.
EventHandle callerWakeEvent();

// Runs work on the worker's thread, or at once on the calling thread when it has none.
void handOver(PoolWorker& worker, void (*work)(PoolWorker& worker));

// Ends every worker's thread and waits for it; the next dispatch starts them again.
void stopWorkerPool();

}  // namespace corvantix
