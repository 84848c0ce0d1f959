#pragma once

#include <cstdint>

namespace corvantix {

// Where the calling thread spent the last dispatch, for benchmarks and the debug output:
// asking the host for blocks, the band hooks (taking the host's views, writing finished blocks
// back), handing tasks to the workers, and waiting (idle) before a request while a worker still
// copies its block from the host. Only the calling thread touches it.
struct DispatchTimes {
  double wallSeconds;
  double requestSeconds;
  double bandSeconds;
  double handOverSeconds;
  double copyWaitSeconds;
};

extern DispatchTimes dispatchTimes;

// The figures of the last dispatch as one line of text, for the debug output.
void describeDispatchTimes(char* text, int32_t bytes);

}  // namespace corvantix
