/*
 * Blends colours not premultiplied by alpha, in place.
 */
#include "render/BlendOver.h"

namespace corvantix {

void blendOver(const RgbaFloat& top, RgbaFloat& bottom) {
  const float a = bottom.alpha, t = top.alpha;
  if (t <= 0) return;
  // The divisor is the resulting alpha: a = t = 0.5 gives 0.5 / 0.75.
  const float weight = t / (a + t - a * t);
  bottom.red += weight * (top.red - bottom.red);
  bottom.green += weight * (top.green - bottom.green);
  bottom.blue += weight * (top.blue - bottom.blue);
  bottom.alpha = (1 - a) * t + a;
}

}  // namespace corvantix
