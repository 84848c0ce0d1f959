/*
 * Turns slider values and pad positions into the radii, angles and noise scales that rendering
 * works with. Each function depends on its arguments alone, and floating-point sizes and scales
 * pass through saturateTo on their way to integers.
 */
#include "render/RenderHelpers.h"

#include <algorithm>
#include <cmath>

#include "render/RenderLimits.h"
#include "render/RenderTables.h"
#include "render/Saturate.h"

namespace corvantix {

// The limit of 1000 keeps a * a within 32 bits, and squaring drops the sign. Slider 50 gives 250
// thousandths, so 500 pixels at minSide 2000.
int32_t radiusPixels(int32_t slider, int32_t minSide) {
  const int32_t a = static_cast<int32_t>(clampTo(slider, -1000, 1000));
  const int32_t thousandths = (a * a) / 10;
  const float pixels = static_cast<float>(static_cast<double>(minSide) * (thousandths / 1000.0));
  return std::clamp(saturateTo<int32_t>(pixels), 1, kMaxRadiusPixels);
}

float sizeFactorFor(int32_t width, int32_t height) {
  const float factor = static_cast<float>(std::min(width, height) * 0.001);
  return factor < 1e-6f ? 1e-6f : factor;
}

int32_t padAngle(float x, float y) {
  // The pad works in a 16-bit coordinate frame.
  const int32_t px = static_cast<int16_t>(saturateTo<int32_t>(x * 33.0f));
  const int32_t py = static_cast<int16_t>(saturateTo<int32_t>(y * 33.0f));
  const int32_t a = 66 * px;
  const int32_t b = -66 * py;
  int32_t degrees;
  // A level vector has no quotient for atan: (1, 0) takes 90 here, which the final turn of 270
  // makes 0.
  if (b == 0) {
    degrees = a == 0 ? 0 : (a > 0 ? 90 : 270);
  } else {
    const float t = std::atan(static_cast<float>(a) / static_cast<float>(b));
    const double scaled = t * 57.29577951308232;
    degrees = static_cast<int32_t>(b > 0 ? scaled : scaled + 180);
    if (degrees < 0) degrees += 360;
  }
  return (degrees + 270) % 360;
}

// Detail 0 gives step 200, a factor of 2; detail 100 gives step 25, a factor of 0.25.
float bodyNoiseStep(int32_t sunDetail, int32_t previewZoom, float sizeFactor) {
  const float exponent = static_cast<float>(4 - (sunDetail * 3 / 100.0 + 3));
  const int32_t step = saturateTo<int32_t>(100 * std::pow(2.0, static_cast<double>(exponent)));
  return static_cast<float>(step / 100.0) * static_cast<float>(previewZoom) / sizeFactor;
}

int32_t streakScale(int32_t flareDetail, float sizeFactor) {
  const float detail = static_cast<float>(flareDetail * 5 / 100.0 + 1);
  return saturateTo<int32_t>(std::pow(2.0, 4.0 - detail) * sizeFactor * 256.0);
}

}  // namespace corvantix
