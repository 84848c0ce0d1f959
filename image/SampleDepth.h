// How the host stores a sample, and what that means for the pixel types of our buffers.
#pragma once

#include <cstddef>

#include "image/PixelTypes.h"

namespace corvantix {

// Decided by the host from the image mode and the depth field.
enum class DepthClass { eightBit, sixteenBit, floatingPoint };

// 255, 32768 or 1.0: the value that means full intensity, and the alpha of an opaque pixel.
float depthFullScale(DepthClass depth);
// 1, 2 or 4: the bytes of one host sample.
std::size_t depthSampleBytes(DepthClass depth);
// The buffer pixel type whose samples have the depth's scale.
PixelType pixelTypeFor(DepthClass depth);

}  // namespace corvantix
