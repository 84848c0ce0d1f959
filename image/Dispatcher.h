// RunJobs: cuts a rectangle into 128 x 128 tasks and runs them on the process's worker pool,
// on at most one worker per processor and never more than 100 at once. The calling thread
// requests host pixels, writes finished blocks back, polls cancel and reports progress, and keeps
// prepared jobs ahead of the workers, which take the next one themselves when they finish; a
// worker copies its block from the host before the calling thread's next request (or the calling
// thread does, when none has begun), and computes into memory of its own task.
#pragma once

#include <cstdint>

#include "image/Job.h"
#include "image/JobServices.h"
#include "image/WorkerPool.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

constexpr int32_t kMaxWorkerThreads = kMaxPoolWorkers;
constexpr size_t kWorkerStackBytes = 200000;

// At filter start: forgets an earlier cancel and records the processor count.
void resetDispatcher(int32_t processors);

int32_t threadCountFor(int32_t processors, int32_t tasks);
// The most jobs a dispatch on that many threads holds at once (prepared, running, or finished
// and not yet written back), each with its grid and its copy of the block.
int32_t inFlightLimitFor(int32_t threads);

// Returns once every started task has finished: 0, the host's cancel (-128, render
// bands only), -108 when a Job, grid or event could not be had, or the host's code
// when a block request failed. A failure code is also left as the host result.
PiResult RunJobs(JobKind kind, const JobParameters& parameters, const JobServices& host);

}  // namespace corvantix
