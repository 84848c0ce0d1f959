#include "image/Dispatcher.h"

#include <algorithm>
#include <new>

#include "image/DispatchTimes.h"
#include "image/DispatcherState.h"
#include "image/Progress.h"
#include "image/RectHelpers.h"
#include "image/ReduceLevel.h"
#include "image/ScratchGrid.h"
#include "platform/Clock.h"
#include "platform/ProcessorCount.h"

namespace corvantix {

DispatcherState dispatcher{0, 0, 0, 0, false, false, 0, -1, TaskLayout{}};

namespace {
struct ThreadSlot {
  EventHandle startEvent, doneEvent;
  Job* job;
  PiResult outcome;  // the task's, set before its done event
};

// One dispatch's own bookkeeping besides the process-wide state.
struct Dispatch {
  JobKind kind;
  const JobParameters& parameters;
  const JobServices& host;
  ThreadSlot* slots;
  PiResult failure;  // non-zero once a task could not be started or a request failed

  // A host cancel stops render bands only: a pyramid cut short would leave levels unwritten.
  bool stopping() const { return failure != kPiNoError || (kind == kJobRenderBand && dispatcher.cancelled); }
  void fail(PiResult code) {
    if (failure == kPiNoError) failure = code;
  }
};

// Adds the time since `since` to `total`.
void accountTime(double since, double& total) { total += clockSeconds() - since; }

PiResult timedRequest(const Dispatch& dispatch, const Job& job) {
  const double start = clockSeconds();
  const PiResult result = hostRequestBlock(dispatch.host, jobImageBlock(job), job.parameters.sampling);
  accountTime(start, dispatchTimes.requestSeconds);
  return result;
}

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

PiResult runTask(Job& job) {
  return taskOutcome([&job] {
    if (job.kind == kJobReduceLevel)
      reduceLevelBlock(*job.parameters.buffer, job.parameters.sourceLevel, jobImageBlock(job));
    else if (job.parameters.renderBand)
      job.parameters.renderBand(job);
    return true;
  });
}

void workerMain(void* raw) {
  ThreadSlot& slot = *static_cast<ThreadSlot*>(raw);
  waitForEvent(slot.startEvent);
  Job& job = *slot.job;
  const EventHandle done = job.doneEvent;
  slot.outcome = runTask(job);
  setEvent(done);  // the job belongs to the calling thread from here on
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

void startTask(Dispatch& dispatch, int32_t index, ThreadSlot& slot) {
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
  const double handOver = clockSeconds();
  ++dispatcher.tasksStarted;
  job->startEvent = slot.startEvent;
  job->doneEvent = slot.doneEvent;
  resetEvent(slot.doneEvent);
  slot.job = job;
  slot.outcome = kPiNoError;
  setEvent(slot.startEvent);
  if (!startThread(workerMain, &slot, kWorkerStackBytes)) {
    // No thread to be had: the calling thread does the work itself.
    resetEvent(slot.startEvent);
    slot.outcome = runTask(*job);
    setEvent(slot.doneEvent);
  }
  accountTime(handOver, dispatchTimes.startSeconds);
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

void finishTask(Dispatch& dispatch, ThreadSlot& slot) {
  Job* job = slot.job;
  slot.job = nullptr;
  if (slot.outcome != kPiNoError) dispatch.fail(slot.outcome);
  if (dispatch.kind == kJobRenderBand) {
    if (dispatch.parameters.renderMode == kRenderFinal) testCancel(dispatch.host);
    if (!dispatcher.cancelled && slot.outcome == kPiNoError) composite(dispatch, *job);
  }
  freeJob(dispatch, job);
  if (dispatcher.tasksStarted < dispatcher.tasksTotal && !dispatch.stopping())
    startTask(dispatch, dispatcher.tasksStarted, slot);
  ++dispatcher.tasksCompleted;
  dispatcher.running = !dispatchFinished(dispatch);
  reportTaskProgress(dispatch.parameters, dispatch.host);
}

bool createSlotEvents(ThreadSlot* slots, int32_t count) {
  for (int32_t s = 0; s < count; ++s) {
    slots[s] = ThreadSlot{createEvent(), createEvent(), nullptr, kPiNoError};
    if (!slots[s].startEvent || !slots[s].doneEvent) {
      for (int32_t t = 0; t <= s; ++t) {
        if (slots[t].startEvent) closeEvent(slots[t].startEvent);
        if (slots[t].doneEvent) closeEvent(slots[t].doneEvent);
      }
      return false;
    }
  }
  return true;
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

  ThreadSlot slots[kMaxWorkerThreads];
  Dispatch dispatch{kind, parameters, host, slots, kPiNoError};
  if (!createSlotEvents(slots, dispatcher.threadCount)) {
    if (hostResult(host) == kPiNoError) setHostResult(host, kPiOutOfMemory);
    return kPiOutOfMemory;
  }
  EventHandle doneEvents[kMaxWorkerThreads];
  for (int32_t s = 0; s < dispatcher.threadCount; ++s) doneEvents[s] = slots[s].doneEvent;

  // An earlier cancel still lets the first tasks start; they finish uncomposited.
  for (int32_t s = 0; s < dispatcher.threadCount && dispatch.failure == kPiNoError; ++s)
    startTask(dispatch, s, slots[s]);
  dispatcher.running = !dispatchFinished(dispatch);
  while (dispatcher.running) finishTask(dispatch, slots[waitForAnyEvent(doneEvents, dispatcher.threadCount)]);
  // Workers that signalled may still be on their way out through our code; a host may unload
  // the library as soon as the call returns.
  joinStartedThreads();
  accountTime(dispatchStart, dispatchTimes.wallSeconds);

  for (int32_t s = 0; s < dispatcher.threadCount; ++s) {
    closeEvent(slots[s].startEvent);
    closeEvent(slots[s].doneEvent);
  }
  if (dispatch.failure != kPiNoError) {
    if (hostResult(host) == kPiNoError) setHostResult(host, dispatch.failure);
    return dispatch.failure;
  }
  return kind == kJobRenderBand && dispatcher.cancelled ? kPiUserCancelled : kPiNoError;
}

}  // namespace corvantix
