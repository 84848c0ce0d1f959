/*
 * Resizes one image buffer into another by sampling the source's pyramid, which must already be
 * built. The width ratio alone selects the levels and their blend for the whole image; every
 * destination pixel is then sampled at its centre, limited and written to level 0.
 */
#include "image/Resample.h"

#include <algorithm>
#include <cmath>

#include "image/PixelAccess.h"
#include "image/Pyramid.h"
#include "image/Sampling.h"
#include "image/SaturatingCast.h"

namespace corvantix {

LevelBlend resampleLevels(int32_t sourceWidth, int32_t destinationWidth, int32_t topLevel) {
  const float ratio = float(sourceWidth) / float(destinationWidth);
  // The factor turns the natural logarithm into log2. From 4000 to 1000 pixels: 2 - 0.5 = 1.5, so
  // level 1 with fraction 0.5. Enlarging goes negative and is held at level 0.
  const float l = std::clamp(float(std::log(ratio) * 1.442695040888963 - 0.5), 0.0f, float(topLevel));
  const int32_t level = saturatingTruncate(l);
  return LevelBlend{level, l - float(level)};
}

PiResult resampleImageBuffer(const ImageBuffer& source, ImageBuffer& destination) {
  if (!hasTiles(source) || !hasTiles(destination)) return kPiNoError;
  const LevelBlend blend = resampleLevels(source.width[0], destination.width[0], source.topLevel);
  const int32_t width = destination.width[0], height = destination.height[0];
  const bool floatTarget = destination.pixelType == kPixelRGBAFloat;
  // writeNormalized does not clamp, so integer pixels need the limit of 1.0; float pixels may keep
  // brighter colour.
  const float colourLimit = floatTarget ? 65535.0f : 1.0f;
  for (int32_t i = 0; i < height; ++i) {
    // Pixel centres as a fraction of the height: 0.125, 0.375, 0.625 and 0.875 for four rows.
    const float y = float(2 * i + 1) / float(2 * height);
    for (int32_t j = 0; j < width; ++j) {
      const float x = float(2 * j + 1) / float(2 * width);
      const RgbaFloat v = sampleBetweenLevels(source, blend.level, blend.fraction, x, y);
      writeNormalized(destination, 0, j, i,
                      RgbaFloat{std::clamp(v.red, 0.0f, colourLimit), std::clamp(v.green, 0.0f, colourLimit),
                                std::clamp(v.blue, 0.0f, colourLimit), std::clamp(v.alpha, 0.0f, 1.0f)});
    }
  }
  // Must follow the loop, since it reads the level 0 just written.
  return buildPyramid(destination);
}

}  // namespace corvantix
