/*
 * Counts the processors the calling thread may run on, or those online when its affinity cannot be
 * read.
 */
#include "platform/ProcessorCount.h"

#include <sched.h>
#include <unistd.h>

namespace corvantix {

int32_t processorCount() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) return CPU_COUNT(&mask);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // 0 means the number could not be found out.
  return online > 0 ? int32_t(online) : 0;
}

}  // namespace corvantix
