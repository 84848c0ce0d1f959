#include "image/JobQueue.h"

namespace corvantix {

namespace {

// Whoever clears the flag of a sleeping worker owes it the signal.
bool wakeIfSleeping(PoolWorker& worker) {
  bool sleeping = true;
  if (!worker.sleeping.compare_exchange_strong(sleeping, false)) return false;
  setEvent(worker.wake);
  return true;
}

bool jobsWaiting(const JobQueue& queue) { return queue.claimed.load() < queue.published.load(); }

}  // namespace

void wakeCaller(JobQueue& queue) {
  if (queue.callerSleeping.exchange(false)) setEvent(queue.callerWake);
}

void publishJob(JobQueue& queue, Job* job) {
  const int32_t n = queue.published.load(std::memory_order_relaxed);
  queue.slots[n % kJobQueueSlots] = job;
  // Sequentially consistent with the worker's "sleeping, then look again": one of the two sees
  // the other, so a job is never left with every worker asleep.
  queue.published.store(n + 1);
  for (int32_t i = 0; i < queue.servingCount; ++i)
    if (wakeIfSleeping(*queue.serving[i])) return;
}

void closeJobQueue(JobQueue& queue) {
  queue.closed.store(true);
  for (int32_t i = 0; i < queue.servingCount; ++i) wakeIfSleeping(*queue.serving[i]);
}

int32_t unclaimedJobs(const JobQueue& queue) { return queue.published.load() - queue.claimed.load(); }

int32_t withdrawJobs(JobQueue& queue, Job** into) {
  const int32_t end = queue.published.load();
  int32_t first = queue.claimed.load();
  while (first < end && !queue.claimed.compare_exchange_weak(first, end)) {
  }
  for (int32_t n = first; n < end; ++n) into[n - first] = queue.slots[n % kJobQueueSlots];
  return first < end ? end - first : 0;
}

Job* takeFinishedJobs(JobQueue& queue) {
  Job* newestFirst = queue.finished.exchange(nullptr, std::memory_order_acquire);
  Job* oldestFirst = nullptr;
  while (newestFirst) {
    Job* next = newestFirst->nextFinished;
    newestFirst->nextFinished = oldestFirst;
    oldestFirst = newestFirst;
    newestFirst = next;
  }
  return oldestFirst;
}

Job* claimJob(JobQueue& queue) {
  int32_t n = queue.claimed.load(std::memory_order_acquire);
  while (n < queue.published.load(std::memory_order_acquire))
    if (queue.claimed.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel))
      return queue.slots[n % kJobQueueSlots];
  return nullptr;
}

void runClaimedJob(JobQueue& queue, Job& job) {
  queue.run(queue, job);
  Job* head = queue.finished.load(std::memory_order_relaxed);
  do job.nextFinished = head;
  while (!queue.finished.compare_exchange_weak(head, &job, std::memory_order_release, std::memory_order_relaxed));
  wakeCaller(queue);  // the job belongs to the calling thread from here on
}

void serveJobQueue(PoolWorker& worker) {
  JobQueue& queue = *worker.queue;
  for (;;) {
    if (Job* job = claimJob(queue)) {
      runClaimedJob(queue, *job);
      continue;
    }
    if (queue.closed.load()) break;
    worker.sleeping.store(true);
    if (jobsWaiting(queue) || queue.closed.load()) {
      bool sleeping = true;
      if (worker.sleeping.compare_exchange_strong(sleeping, false)) continue;
      // The calling thread cleared the flag first: its signal is on the way.
    }
    waitForEvent(worker.wake);
  }
  setEvent(worker.done);
}

}  // namespace corvantix
