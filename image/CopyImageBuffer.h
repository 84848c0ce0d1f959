#pragma once

#include "image/ImageBuffer.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

// Copies level 0 (converting the pixel type) when the sizes match, otherwise resamples;
// then rebuilds the destination's pyramid.
PiResult copyImageBuffer(const ImageBuffer& source, ImageBuffer& destination);

}  // namespace corvantix
