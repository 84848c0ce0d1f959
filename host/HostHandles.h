#pragma once

#include <cstdint>

#include "pluginapi/FilterRecord.h"

namespace corvantix {

// The host's handle procedures. A missing suite behaves as a host whose allocations fail.
PiHandle newHostHandle(int32_t size);
void* lockHostHandle(PiHandle handle);
void unlockHostHandle(PiHandle handle);

}  // namespace corvantix
