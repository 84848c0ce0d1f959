#include "image/Dispatcher.h"

#include <algorithm>
#include <new>

#include "image/DispatchTimes.h"
#include "image/DispatcherState.h"
#include "image/JobQueue.h"
#include "image/Progress.h"
#include "image/RectHelpers.h"
#include "image/ReduceLevel.h"
#include "image/ScratchGrid.h"
#include "image/WorkerPool.h"
#include "platform/Clock.h"
#include "platform/ProcessorCount.h"

namespace corvantix {

DispatcherState dispatcher{0, 0, 0, 0, false, false, 0, -1, TaskLayout{}};

namespace {

// One dispatch's own bookkeeping besides the process-wide state.
struct Dispatch {
  JobKind kind;
  const JobParameters& parameters;
  const JobServices& host;
  JobQueue& queue;
  int32_t inFlightLimit;  // jobs started and not yet finished on the calling thread
  PiResult failure;       // non-zero once a task could not be started or a request failed
  Job* copyingIn;         // the latest job, whose block may still have to be copied from the host

  // A host cancel stops render bands only: a pyramid cut short would leave levels unwritten.
  bool stopping() const { return failure != kPiNoError || (kind == kJobRenderBand && dispatcher.cancelled); }
  void fail(PiResult code) {
    if (failure == kPiNoError) failure = code;
  }
  int32_t inFlight() const { return dispatcher.tasksStarted - dispatcher.tasksCompleted; }
};

// Task work, on a worker or the calling thread. Whatever it throws (memory running out) must
// neither end the process from a worker thread nor unwind the calling thread past workers that
// still use its dispatch: the task fails instead, and with it the dispatch.
template <typename Work>
PiResult taskOutcome(Work work) noexcept {
  try {
    return work() ? kPiNoError : kPiOutOfMemory;
  } catch (const std::bad_alloc&) {
    return kPiOutOfMemory;
  } catch (...) {
    return kPiUnexpectedFailure;
  }
}

PiResult copyIn(Job& job) {
  return taskOutcome([&job] {
    job.parameters.copyInBand(job);
    return true;
  });
}

// Adds the time since `since` to `total`.
void accountTime(double since, double& total) { total += clockSeconds() - since; }

// The host's block stays valid only until the next request, so the copy must be over by then:
// a runner that has begun it is waited for; one that has not is spared it.
void settleCopy(Dispatch& dispatch) {
  if (!dispatch.copyingIn) return;
  Job& job = *dispatch.copyingIn;
  dispatch.copyingIn = nullptr;
  int32_t open = kCopyOpen;
  if (job.blockCopy.compare_exchange_strong(open, kCopyByCaller, std::memory_order_acq_rel)) {
    const double start = clockSeconds();
    job.copyOutcome = copyIn(job);
    job.blockCopy.store(kCopyDone, std::memory_order_release);
    accountTime(start, dispatchTimes.bandSeconds);
    return;
  }
  const double start = clockSeconds();
  waitForWorkers(dispatch.queue, [&job] { return job.blockCopy.load(std::memory_order_acquire) == kCopyDone; });
  accountTime(start, dispatchTimes.copyWaitSeconds);
}

PiResult timedRequest(Dispatch& dispatch, const Job& job) {
  settleCopy(dispatch);
  const double start = clockSeconds();
  const PiResult result = hostRequestBlock(dispatch.host, jobImageBlock(job), job.parameters.sampling);
  accountTime(start, dispatchTimes.requestSeconds);
  return result;
}

PiResult runTask(Job& job) {
  return taskOutcome([&job] {
    if (job.kind == kJobReduceLevel)
      reduceLevelBlock(*job.parameters.buffer, job.parameters.sourceLevel, jobImageBlock(job));
    else if (job.parameters.renderBand)
      job.parameters.renderBand(job);
    return true;
  });
}

// Whoever claimed the job: the block's host pixels into the job's own memory unless the calling
// thread took the copy, then the task.
void copyInAndRun(JobQueue& queue, Job& job) {
  if (job.parameters.copyInBand) {
    int32_t open = kCopyOpen;
    if (job.blockCopy.compare_exchange_strong(open, kCopyByRunner, std::memory_order_acq_rel)) {
      job.copyOutcome = copyIn(job);
      job.blockCopy.store(kCopyDone, std::memory_order_release);
      wakeCaller(queue);  // the calling thread may request again
    } else {
      // The calling thread is copying right now: a matter of microseconds.
      for (uint32_t spin = 1; job.blockCopy.load(std::memory_order_acquire) != kCopyDone; ++spin) pauseProcessor(spin);
    }
  }
  job.outcome = job.copyOutcome == kPiNoError ? runTask(job) : job.copyOutcome;
}

void freeJob(const Dispatch& dispatch, Job* job) {
  if (job->parameters.releaseBand)
    taskOutcome([job] {
      job->parameters.releaseBand(*job);
      return true;
    });
  freeScratchGrid(job->grid, dispatch.host);
  delete job;
}

void startTask(Dispatch& dispatch) {
  const int32_t index = dispatcher.tasksStarted;
  Job* job = new (std::nothrow) Job{};
  if (!job) return dispatch.fail(kPiOutOfMemory);
  job->kind = dispatch.kind;
  job->layout = layoutForTask(dispatcher.layout, index);
  job->parameters = dispatch.parameters;
  if (dispatch.kind == kJobRenderBand) {
    if (!allocateScratchGrid(job->grid, rectWidth(job->layout.block), rectHeight(job->layout.block), dispatch.host)) {
      freeJob(dispatch, job);
      return dispatch.fail(kPiOutOfMemory);
    }
    if (const PiResult result = timedRequest(dispatch, *job); result != kPiNoError) {
      freeJob(dispatch, job);
      return dispatch.fail(result);
    }
    const double prepareStart = clockSeconds();
    const PiResult prepared =
        taskOutcome([job] { return !job->parameters.prepareBand || job->parameters.prepareBand(*job); });
    accountTime(prepareStart, dispatchTimes.bandSeconds);
    if (prepared != kPiNoError) {
      freeJob(dispatch, job);
      return dispatch.fail(prepared);
    }
  }
  const double handOverStart = clockSeconds();
  ++dispatcher.tasksStarted;
  publishJob(dispatch.queue, job);
  accountTime(handOverStart, dispatchTimes.handOverSeconds);
  // The calling thread goes on meanwhile; it waits only before its next request.
  if (job->parameters.copyInBand) dispatch.copyingIn = job;
}

bool dispatchFinished(const Dispatch& dispatch) {
  return dispatcher.tasksCompleted >= dispatcher.tasksTotal ||
         (dispatch.stopping() && dispatcher.tasksCompleted >= dispatcher.tasksStarted);
}

void testCancel(const JobServices& host) {
  if (hostAbortRequested(host)) {
    dispatcher.cancelled = true;
    setHostResult(host, kPiUserCancelled);
  } else if (hostResult(host) == kPiUserCancelled) {
    dispatcher.cancelled = true;
  }
}

void composite(Dispatch& dispatch, Job& job) {
  if (!job.parameters.compositeBand) return;
  if (dispatch.parameters.renderMode != kRenderBuffer) {
    if (const PiResult result = timedRequest(dispatch, job); result != kPiNoError) return dispatch.fail(result);
  }
  const double start = clockSeconds();
  const PiResult composited = taskOutcome([&job] {
    job.parameters.compositeBand(job);
    return true;
  });
  accountTime(start, dispatchTimes.bandSeconds);
  if (composited != kPiNoError) dispatch.fail(composited);
}

void countFinished(Dispatch& dispatch) {
  ++dispatcher.tasksCompleted;
  dispatcher.running = !dispatchFinished(dispatch);
  reportTaskProgress(dispatch.parameters, dispatch.host);
}

void finishTask(Dispatch& dispatch, Job* job) {
  // A finished task has copied its block long since.
  if (dispatch.copyingIn == job) settleCopy(dispatch);
  const PiResult outcome = job->outcome;
  if (outcome != kPiNoError) dispatch.fail(outcome);
  if (dispatch.kind == kJobRenderBand) {
    if (dispatch.parameters.renderMode == kRenderFinal) testCancel(dispatch.host);
    if (!dispatcher.cancelled && outcome == kPiNoError) composite(dispatch, *job);
  }
  freeJob(dispatch, job);
  countFinished(dispatch);
}

// Once the dispatch stops, the jobs no worker has claimed yet are not run: they finish at once,
// uncomposited, and no block of theirs is asked for again.
void withdrawUnclaimed(Dispatch& dispatch) {
  Job* withdrawn[kJobQueueSlots];
  const int32_t count = withdrawJobs(dispatch.queue, withdrawn);
  for (int32_t i = 0; i < count; ++i) {
    if (dispatch.copyingIn == withdrawn[i]) dispatch.copyingIn = nullptr;
    freeJob(dispatch, withdrawn[i]);
    countFinished(dispatch);
  }
}

bool mayStartTask(const Dispatch& dispatch) {
  return dispatcher.tasksStarted < dispatcher.tasksTotal && !dispatch.stopping() &&
         dispatch.inFlight() < dispatch.inFlightLimit;
}

// The calling thread's loop. Its first duty is to keep a job ready for every serving worker, so
// that a worker that finishes takes the next one at once; then to composite what came back,
// which frees room for more; and to start jobs up to the limit, so that a while when the calling
// thread does not run leaves the workers enough to do.
void serveDispatch(Dispatch& dispatch) {
  JobQueue& queue = dispatch.queue;
  const int32_t wanted = std::max(queue.servingCount, 1);
  Job* ready = nullptr;
  while (dispatcher.running) {
    if (mayStartTask(dispatch) && unclaimedJobs(queue) < wanted) {
      startTask(dispatch);
      continue;
    }
    if (!ready) ready = takeFinishedJobs(queue);
    if (ready) {
      Job* job = ready;
      ready = job->nextFinished;
      finishTask(dispatch, job);
      continue;
    }
    if (mayStartTask(dispatch)) {
      startTask(dispatch);
      continue;
    }
    if (dispatch.stopping()) withdrawUnclaimed(dispatch);
    if (dispatch.stopping() || dispatcher.tasksStarted >= dispatcher.tasksTotal) closeJobQueue(queue);
    if (!dispatcher.running) break;
    // Without workers of its own the calling thread runs the jobs itself.
    if (queue.servingCount == 0) {
      if (Job* job = claimJob(queue)) runClaimedJob(queue, *job);
      continue;
    }
    const double start = clockSeconds();
    waitForWorkers(queue, [&queue] { return queue.finished.load() != nullptr; });
    accountTime(start, dispatchTimes.workerWaitSeconds);
  }
}

// Workers that have a thread serve the queue; the others stay out of it.
void enlistWorkers(JobQueue& queue, int32_t count) {
  for (int32_t s = 0; s < count; ++s) {
    PoolWorker& worker = poolWorker(s);
    if (!worker.thread) continue;
    worker.queue = &queue;
    queue.serving[queue.servingCount++] = &worker;
    handOver(worker, serveJobQueue);
  }
}

}  // namespace

void resetDispatcher(int32_t processors) {
  dispatcher.cancelled = false;
  dispatcher.processorCount = processors;
}

int32_t threadCountFor(int32_t processors, int32_t tasks) {
  return std::min({std::max(processors, 1), tasks, kMaxWorkerThreads});
}

// Enough that the workers go on for a while when the calling thread does not run, few enough that
// the grids and block copies held stay a small part of a picture.
int32_t inFlightLimitFor(int32_t threads) { return std::min(threads + threads / 2 + 2, kJobQueueSlots); }

PiResult RunJobs(JobKind kind, const JobParameters& parameters, const JobServices& host) {
  dispatchTimes = DispatchTimes{};
  const double dispatchStart = clockSeconds();
  dispatcher.tasksCompleted = 0;
  dispatcher.tasksStarted = 0;
  restartProgressClock(host);
  dispatcher.layout = makeTaskLayout(parameters.jobRect);
  dispatcher.tasksTotal = dispatcher.layout.taskCount;
  if (dispatcher.tasksTotal == 0) return kPiNoError;
  const int32_t processors = dispatcher.processorCount < 0 ? processorCount() : dispatcher.processorCount;
  dispatcher.threadCount = threadCountFor(processors, dispatcher.tasksTotal);

  if (!reservePoolWorkers(dispatcher.threadCount, kWorkerStackBytes)) {
    if (hostResult(host) == kPiNoError) setHostResult(host, kPiOutOfMemory);
    return kPiOutOfMemory;
  }
  JobQueue queue{};
  queue.run = copyInAndRun;
  queue.callerWake = callerWakeEvent();
  Dispatch dispatch{kind, parameters, host, queue, inFlightLimitFor(dispatcher.threadCount), kPiNoError, nullptr};
  enlistWorkers(queue, dispatcher.threadCount);
  // The host's own cancel code stands from the start, not only from the first finished task, so
  // that no jobs are prepared ahead for nothing.
  if (kind == kJobRenderBand && parameters.renderMode == kRenderFinal && hostResult(host) == kPiUserCancelled)
    dispatcher.cancelled = true;

  // An earlier cancel still lets the first tasks start; they finish uncomposited.
  while (dispatcher.tasksStarted < dispatcher.threadCount && dispatch.failure == kPiNoError) startTask(dispatch);
  dispatcher.running = !dispatchFinished(dispatch);
  serveDispatch(dispatch);
  closeJobQueue(queue);
  for (int32_t i = 0; i < queue.servingCount; ++i) waitForEvent(queue.serving[i]->done);
  accountTime(dispatchStart, dispatchTimes.wallSeconds);

  if (dispatch.failure != kPiNoError) {
    if (hostResult(host) == kPiNoError) setHostResult(host, dispatch.failure);
    return dispatch.failure;
  }
  return kind == kJobRenderBand && dispatcher.cancelled ? kPiUserCancelled : kPiNoError;
}

}  // namespace corvantix
