#pragma once

#include <cstdint>

namespace corvantix {

// Where the calling thread spent the last dispatch, for benchmarks and the debug output:
// asking the host for blocks, the band hooks (taking the host's views, copying blocks in, writing
// finished blocks back), handing jobs to the workers, waiting (idle) before a request while a
// worker still copies its block from the host, and waiting (idle) for a job to come back. Only
// the calling thread touches it.
struct DispatchTimes {
  double wallSeconds;
  double requestSeconds;
  double bandSeconds;
  double handOverSeconds;
  double copyWaitSeconds;
  double workerWaitSeconds;
};

extern DispatchTimes dispatchTimes;

// The figures of the last dispatch as one line of text, for the debug output.
void describeDispatchTimes(char* text, int32_t bytes);

}  // namespace corvantix
