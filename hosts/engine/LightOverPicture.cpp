/*
 * Restores the picture beneath a 32-bit light-only result, using a copy taken before the filter
 * ran.
 */
#include "hosts/engine/LightOverPicture.h"

#include <cstring>

namespace corvantix::hosts {

bool lightReplacesPicture(const EngineDocument& document) { return document.depth == 32; }

void addPictureUnderLight(EngineDocument& lit, const std::vector<uint8_t>& picture) {
  const size_t planes = size_t(documentPlanes(lit)), pixels = size_t(lit.width) * size_t(lit.height);
  // Any other depth, or a picture of a different byte size, leaves the result untouched.
  if (lit.depth != 32 || picture.size() != lit.pixels.size()) return;
  for (size_t pixel = 0; pixel < pixels; ++pixel) {
    // Where the mask selects a part, the filter gave (1 - m) of the picture and m of the light.
    const float selected = lit.mask.empty() ? 1.0f : float(lit.mask[pixel]) / 255.0f;
    for (size_t plane = 0; plane < planes; ++plane) {
      const size_t at = (pixel * planes + plane) * sizeof(float);
      float light, under;
      std::memcpy(&light, &lit.pixels[at], sizeof light);
      std::memcpy(&under, &picture[at], sizeof under);
      // The filter gave (1 - m)P + mL; adding mP makes P + mL. Planes past the colour planes
      // return to their earlier values.
      const float result = plane < size_t(lit.colourPlanes) ? light + under * selected : under;
      std::memcpy(&lit.pixels[at], &result, sizeof result);
    }
  }
}

}  // namespace corvantix::hosts
