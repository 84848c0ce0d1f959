// The dispatcher's worker threads: started when a dispatch first needs them and kept for the
// process, so a render starts no thread of its own. Each worker waits on its start event and
// runs what the calling thread handed it; the work signals back through the worker's events.
// The workers are stopped and joined when the library is unloaded or the process ends. Only
// the calling thread touches the pool.
#pragma once

#include <cstdint>

#include "platform/Threads.h"

namespace corvantix {

struct Job;

struct PoolWorker {
  EventHandle start;   // the calling thread hands over work
  EventHandle done;    // a task has finished
  EventHandle copied;  // the task's copy of its block from the host has finished
  void (*work)(PoolWorker& worker);
  Job* job;
  ThreadHandle thread;  // null: the calling thread runs the work itself
};

constexpr int32_t kMaxPoolWorkers = 100;

// Makes sure the first `count` workers (at most kMaxPoolWorkers) exist, with a thread where one
// can be had, each allowed the processors the calling thread has now, as threads it started
// now would be. False when their events cannot be made.
bool reservePoolWorkers(int32_t count, size_t stackBytes);
PoolWorker& poolWorker(int32_t index);

// Runs work on the worker's thread, or at once on the calling thread when it has none.
void handOver(PoolWorker& worker, void (*work)(PoolWorker& worker));

// Ends every worker's thread and waits for it; the next dispatch starts them again.
void stopWorkerPool();

}  // namespace corvantix
