/*
 * Reads the monotonic clock, which setting the system time does not move.
 */
#include "platform/Clock.h"

#include <time.h>

namespace corvantix {

double clockSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace corvantix
