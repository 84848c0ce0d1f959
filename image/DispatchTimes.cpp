/*
 * Holds the one process-wide timing record, which RunJobs zeroes and then adds to, and prints it
 * beside the dispatcher's own task and thread counts.
 */
#include "image/DispatchTimes.h"

#include <cstdio>

#include "image/DispatcherState.h"

namespace corvantix {

DispatchTimes dispatchTimes{};

void describeDispatchTimes(char* text, int32_t bytes) {
  const DispatchTimes& t = dispatchTimes;
  // Seconds become milliseconds, so 0.0125 prints as 12.5; a line that does not fit is cut to
  // bytes - 1 characters plus the terminating zero.
  std::snprintf(text, size_t(bytes),
                "dispatch: %d tasks on %d threads in %.1f ms; calling thread: host requests %.1f ms, "
                "band hooks %.1f ms, hand-overs %.1f ms, waiting for copies in %.1f ms, for workers %.1f ms\n",
                dispatcher.tasksCompleted, dispatcher.threadCount, t.wallSeconds * 1000, t.requestSeconds * 1000,
                t.bandSeconds * 1000, t.handOverSeconds * 1000, t.copyWaitSeconds * 1000, t.workerWaitSeconds * 1000);
}

}  // namespace corvantix
