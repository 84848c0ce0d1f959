/*
 * Converts a picture sample by sample into a new 8-bit document, leaving the source untouched.
 */
#include "hosts/cli/DepthReduction.h"

#include <algorithm>
#include <cmath>

namespace corvantix::hosts {

EngineDocument reducedTo8Bits(const EngineDocument& document) {
  const bool grey = document.colourPlanes == 1;
  EngineDocument reduced =
      makeDocument(document.width, document.height, grey ? kPiModeGrayScale : kPiModeRgb, document.transparency);
  reduced.iccProfile = document.iccProfile;
  // Full scale is 32768 for 16-bit samples and 1.0 otherwise, so the input should be 16-bit or
  // float. A 16-bit 16384 becomes 0.5, then 127.5, and is stored as 128.
  const double fullScale = document.depth == 16 ? 32768.0 : 1.0;
  const int planes = documentPlanes(document);
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x)
      for (int plane = 0; plane < planes; ++plane) {
        const double share = std::clamp(readDocumentSample(document, x, y, plane) / fullScale, 0.0, 1.0);
        writeDocumentSample(reduced, x, y, plane, std::round(share * 255.0));
      }
  return reduced;
}

}  // namespace corvantix::hosts
