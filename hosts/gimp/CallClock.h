// Where a bridge call's time goes, on the debug output (CORVANTIX_DEBUG): one line per step.
#pragma once

#include <chrono>

namespace corvantix::hosts {

struct CallClock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last = start;
};

// The time since the step before and since the clock started, under the step's name.
void noteStep(CallClock& clock, const char* step);

}  // namespace corvantix::hosts
