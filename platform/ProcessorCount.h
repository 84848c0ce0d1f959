#pragma once

#include <cstdint>

namespace corvantix {

// The logical processors this process may run on (its affinity mask, so `taskset`
// limits it); 0 when the system cannot tell.
int32_t processorCount();

}  // namespace corvantix
