// Inverts the colour samples of pixels at least half selected; transparency and the rest stay.
#include <cstring>

#include "tests/plugins/TestFilter.h"

namespace corvantix {

namespace {

// Strides are in bytes, so each row is found on a byte pointer before the cast; x * planes then
// counts in samples.
template <class Sample>
void invertBlock(const FilterRecord& r, int32_t width, int32_t height, Sample full) {
  const auto* mask = static_cast<const uint8_t*>(r.maskData);
  for (int32_t y = 0; y < height; ++y) {
    const auto* in =
        reinterpret_cast<const Sample*>(static_cast<const uint8_t*>(r.inData) + ptrdiff_t(y) * r.inRowBytes);
    auto* out = reinterpret_cast<Sample*>(static_cast<uint8_t*>(r.outData) + ptrdiff_t(y) * r.outRowBytes);
    for (int32_t x = 0; x < width; ++x) {
      // A null mask selects everything; 127 keeps the pixel, 128 inverts it whole, without
      // blending.
      const bool selected = !mask || mask[ptrdiff_t(y) * r.maskRowBytes + x] >= 128;
      for (int32_t plane = 0; plane < r.planes; ++plane) {
        // Unselected and non-colour samples are still copied, so the output never depends on what
        // its buffer held.
        const Sample value = in[x * r.planes + plane];
        out[x * r.planes + plane] = selected && plane < r.inLayerPlanes ? Sample(full - value) : value;
      }
    }
  }
}

}  // namespace

// Sixteen-bit samples run from 0 to 32768, so white gives 32768 - 32768 = 0.
void filterBlock(const FilterRecord& r, int32_t width, int32_t height) {
  if (r.depth == 16)
    invertBlock<uint16_t>(r, width, height, 32768);
  else if (r.depth == 32)
    invertBlock<float>(r, width, height, 1.0f);
  else
    invertBlock<uint8_t>(r, width, height, 255);
}

}  // namespace corvantix
