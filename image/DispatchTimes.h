#pragma once

#include <cstdint>

namespace corvantix {

// Where the calling thread spent the last dispatch, for benchmarks and the debug output:
// asking the host for blocks, the band hooks that take the host's views, handing tasks to the
// workers, and waiting (idle) while a worker copies a block from or to the host. Only the
// calling thread touches it.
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
