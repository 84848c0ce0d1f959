#pragma once

#include "image/Rect.h"
#include "image/SampleDepth.h"

namespace corvantix {

// How the host stores a sample: decided from the image mode and the depth field.
DepthClass hostDepthClass();

struct PixelValue {
  float red, green, blue, alpha;
};

// The host input pixel at (x, y) of the band last requested, normalised to 0..1.
PixelValue readSourcePixel(int32_t x, int32_t y, const Rect& band);
// Writes a pixel whose channels are already clamped to 0..1 into the output of the render mode.
void writeOutputPixel(int32_t x, int32_t y, const PixelValue& value, const Rect& band);
// The selection at (x, y): 1.0 fully selected, 1.0 when the host has no mask, 0 outside the band.
float readMaskValue(int32_t x, int32_t y, const Rect& band);

}  // namespace corvantix
