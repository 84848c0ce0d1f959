/*
 * Prints how long each noted step took and the running total to stderr; the environment is read
 * once, on the first call, and without the variable the clock stays untouched.
 */
#include "hosts/gimp/CallClock.h"

#include <cstdio>
#include <cstdlib>

namespace corvantix::hosts {

void noteStep(CallClock& clock, const char* step) {
  static const bool shown = std::getenv("CORVANTIX_DEBUG") != nullptr;
  if (!shown) return;
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::duration<double, std::milli> took = now - clock.last, total = now - clock.start;
  clock.last = now;
  std::fprintf(stderr, "corvantix-gimp: %s %.1f ms (%.1f ms into the call)\n", step, took.count(), total.count());
}

}  // namespace corvantix::hosts
