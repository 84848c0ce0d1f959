#pragma once

#include "image/ImageBuffer.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

// Recomputes levels 1 ... topLevel from level 0, one dispatch per level. Returns the
// dispatch result (non-zero: the levels from the failed one up are not written).
PiResult buildPyramid(ImageBuffer& buffer);

}  // namespace corvantix
