// Between the calling thread and the workers of one dispatch. The calling thread publishes
// prepared jobs in task order; a worker that is free claims the next one itself, runs it and
// hands it back finished, so no worker waits for the calling thread while prepared jobs are
// left. A worker with nothing to claim sleeps until a job is published or the queue closes.
#pragma once

#include <atomic>
#include <cstdint>

#include "image/Job.h"
#include "image/WorkerPool.h"

namespace corvantix {

// More than the most jobs a dispatch keeps in flight.
constexpr int32_t kJobQueueSlots = 256;

struct JobQueue {
  void (*run)(JobQueue& queue, Job& job);  // on whichever thread claimed the job
  Job* slots[kJobQueueSlots];              // job n in slot n mod kJobQueueSlots
  std::atomic<int32_t> published;          // jobs 0 ... published - 1 may be claimed
  std::atomic<int32_t> claimed;            // the jobs below it are someone's
  std::atomic<bool> closed;                // nothing more will be published
  std::atomic<Job*> finished;              // a stack through Job::nextFinished
  EventHandle callerWake;
  std::atomic<bool> callerSleeping;      // as PoolWorker::sleeping, for the calling thread
  PoolWorker* serving[kMaxPoolWorkers];  // the workers that take jobs from this queue
  int32_t servingCount;
};

// Calling thread. The job's slot must be free: job n - kJobQueueSlots came back.
void publishJob(JobQueue& queue, Job* job);
void closeJobQueue(JobQueue& queue);
int32_t unclaimedJobs(const JobQueue& queue);
// The jobs not yet claimed become the calling thread's, in order; their count.
int32_t withdrawJobs(JobQueue& queue, Job** into);
// The jobs finished since the last call, oldest first, linked through nextFinished.
Job* takeFinishedJobs(JobQueue& queue);

// Calling thread: returns once ready() holds, sleeping meanwhile; ready() is asked again after
// every wakeCaller.
template <typename Ready>
void waitForWorkers(JobQueue& queue, Ready ready) {
  while (!ready()) {
    queue.callerSleeping.store(true);
    // Sequentially consistent with wakeCaller: the change is seen here, or the flag there.
    if (ready() && queue.callerSleeping.exchange(false)) return;
    waitForEvent(queue.callerWake);  // owed by whoever cleared the flag
  }
}

// Workers, after a change the calling thread may wait for. Only a sleeping calling thread is
// signalled: the events' lock is not taken at every finished job.
void wakeCaller(JobQueue& queue);

// Any thread: the next published job, now the caller's to run, or null.
Job* claimJob(JobQueue& queue);
// Runs a claimed job and hands it back.
void runClaimedJob(JobQueue& queue, Job& job);

// A worker's work while it serves a dispatch: claims and runs jobs until the queue is closed
// and empty, then signals its done event and touches the queue no more.
void serveJobQueue(PoolWorker& worker);

}  // namespace corvantix
