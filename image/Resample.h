#pragma once

#include <cstdint>

#include "image/ImageBuffer.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

struct LevelBlend {
  int32_t level;   // the finer of the two levels sampled
  float fraction;  // weight of the coarser one
};

// Which levels a reduction from sourceWidth to destinationWidth samples:
// log2(ratio) - 0.5, limited to 0 ... topLevel.
LevelBlend resampleLevels(int32_t sourceWidth, int32_t destinationWidth, int32_t topLevel);

// Fills level 0 of the destination from the source pyramid, then builds the
// destination's pyramid. Nothing happens unless both buffers have tiles.
PiResult resampleImageBuffer(const ImageBuffer& source, ImageBuffer& destination);

}  // namespace corvantix
