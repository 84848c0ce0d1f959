#include "image/Dispatcher.h"

#include <algorithm>
#include <new>

#include "image/DispatchTimes.h"
#include "image/DispatcherState.h"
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
  PiResult failure;       // non-zero once a task could not be started or a request failed
  PoolWorker* copyingIn;  // a worker that may still copy its block from the host, or null

  // A host cancel stops render bands only: a pyramid cut short would leave levels unwritten.
  bool stopping() const { return failure != kPiNoError || (kind == kJobRenderBand && dispatcher.cancelled); }
  void fail(PiResult code) {
    if (failure == kPiNoError) failure = code;
  }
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
// a worker that has begun it is waited for; one that has not is spared it.
void settleCopy(Dispatch& dispatch) {
  if (!dispatch.copyingIn) return;
  PoolWorker& worker = *dispatch.copyingIn;
  Job& job = *worker.job;
  dispatch.copyingIn = nullptr;
  int32_t open = kCopyOpen;
  if (job.blockCopy.compare_exchange_strong(open, kCopyByCaller, std::memory_order_acq_rel)) {
    const double start = clockSeconds();
    job.copyOutcome = copyIn(job);
    job.blockCopy.store(kCopyByCallerDone, std::memory_order_release);
    accountTime(start, dispatchTimes.bandSeconds);
    return;
  }
  const double start = clockSeconds();
  waitForEvent(worker.copied);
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

// Worker: the block's host pixels into the job's own memory unless the calling thread took the
// copy, then the task.
void copyInAndRun(PoolWorker& worker) {
  Job& job = *worker.job;
  if (job.parameters.copyInBand) {
    int32_t open = kCopyOpen;
    if (job.blockCopy.compare_exchange_strong(open, kCopyByWorker, std::memory_order_acq_rel)) {
      job.copyOutcome = copyIn(job);
      setEvent(worker.copied);  // the calling thread may request again
    } else {
      // The calling thread is copying right now: a matter of microseconds.
      for (uint32_t spin = 1; job.blockCopy.load(std::memory_order_acquire) != kCopyByCallerDone; ++spin)
        pauseProcessor(spin);
    }
  }
  job.outcome = job.copyOutcome == kPiNoError ? runTask(job) : job.copyOutcome;
  setEvent(worker.done);  // the job belongs to the calling thread from here on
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

void startTask(Dispatch& dispatch, int32_t index, PoolWorker& worker) {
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
  worker.job = job;
  handOver(worker, copyInAndRun);
  accountTime(handOverStart, dispatchTimes.handOverSeconds);
  // The calling thread goes on meanwhile; it waits only before its next request.
  if (job->parameters.copyInBand) dispatch.copyingIn = &worker;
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

void composite(Dispatch& dispatch, PoolWorker& worker) {
  Job& job = *worker.job;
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

void finishTask(Dispatch& dispatch, PoolWorker& worker) {
  // A finished task has copied its block long since; its signal is taken now.
  if (dispatch.copyingIn == &worker) settleCopy(dispatch);
  const PiResult outcome = worker.job->outcome;
  if (outcome != kPiNoError) dispatch.fail(outcome);
  if (dispatch.kind == kJobRenderBand) {
    if (dispatch.parameters.renderMode == kRenderFinal) testCancel(dispatch.host);
    if (!dispatcher.cancelled && outcome == kPiNoError) composite(dispatch, worker);
  }
  freeJob(dispatch, worker.job);
  worker.job = nullptr;
  if (dispatcher.tasksStarted < dispatcher.tasksTotal && !dispatch.stopping())
    startTask(dispatch, dispatcher.tasksStarted, worker);
  ++dispatcher.tasksCompleted;
  dispatcher.running = !dispatchFinished(dispatch);
  reportTaskProgress(dispatch.parameters, dispatch.host);
}

}  // namespace

void resetDispatcher(int32_t processors) {
  dispatcher.cancelled = false;
  dispatcher.processorCount = processors;
}

int32_t threadCountFor(int32_t processors, int32_t tasks) {
  return std::min({std::max(processors, 1), tasks, kMaxWorkerThreads});
}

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

  Dispatch dispatch{kind, parameters, host, kPiNoError, nullptr};
  if (!reservePoolWorkers(dispatcher.threadCount, kWorkerStackBytes)) {
    if (hostResult(host) == kPiNoError) setHostResult(host, kPiOutOfMemory);
    return kPiOutOfMemory;
  }
  EventHandle doneEvents[kMaxWorkerThreads];
  for (int32_t s = 0; s < dispatcher.threadCount; ++s) doneEvents[s] = poolWorker(s).done;

  // An earlier cancel still lets the first tasks start; they finish uncomposited.
  for (int32_t s = 0; s < dispatcher.threadCount && dispatch.failure == kPiNoError; ++s)
    startTask(dispatch, s, poolWorker(s));
  dispatcher.running = !dispatchFinished(dispatch);
  while (dispatcher.running) finishTask(dispatch, poolWorker(waitForAnyEvent(doneEvents, dispatcher.threadCount)));
  accountTime(dispatchStart, dispatchTimes.wallSeconds);

  if (dispatch.failure != kPiNoError) {
    if (hostResult(host) == kPiNoError) setHostResult(host, dispatch.failure);
    return dispatch.failure;
  }
  return kind == kJobRenderBand && dispatcher.cancelled ? kPiUserCancelled : kPiNoError;
}

}  // namespace corvantix
