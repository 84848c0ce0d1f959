/*
 * Converts between RGB, HSL and HSY, with hue as a fraction of a turn. toHsy takes the colour
 * through rgbToHsl and maps lightness to luminance along two straight segments that meet at
 * lightness 0.5, where the value is hueLuminance. fromHsy inverts these segments and returns
 * through hslToRgb, so both directions depend on the same hueLuminance.
 */
#include "render/Hsy.h"

#include <algorithm>

#include "render/Saturate.h"

namespace corvantix {

namespace {

// The HSL sextant rule shared by hslToRgb and hueLuminance.
Rgb sextantColour(float hue, float m1, float m2) {
  const float h6 = 6 * hue;
  const float whole = static_cast<float>(saturateTo<int32_t>(h6));
  int32_t sextant = saturateTo<int32_t>(h6);
  // A hue of 1 gives h6 = 6 and wraps to sextant 0. whole stays 6, so f is 0 and the result equals
  // that of hue 0.
  if (sextant > 5) sextant = 0;
  const float f = h6 - whole;
  const float delta = m2 - m1;
  const float up = m1 + delta * f;
  const float down = m2 - delta * f;
  switch (sextant) {
    case 0: return {m2, up, m1};
    case 1: return {down, m2, m1};
    case 2: return {m1, m2, up};
    case 3: return {m1, down, m2};
    case 4: return {up, m1, m2};
    default: return {m2, m1, down};
  }
}

}  // namespace

Hsl rgbToHsl(const Rgb& c) {
  const float mx = std::max({c.red, c.green, c.blue});
  const float mn = std::min({c.red, c.green, c.blue});
  const float lightness = (mx + mn) * 0.5f;
  const float delta = mx - mn;
  // Greys leave here with hue and saturation 0, before anything is divided by delta.
  if (lightness <= 0 || delta <= 0) return {0, 0, lightness};
  const float saturation = lightness <= 0.5f ? delta / (mx + mn) : delta / (2 - mx - mn);
  const float rc = (mx - c.red) / delta, gc = (mx - c.green) / delta, bc = (mx - c.blue) / delta;
  float h6;
  // Pure red has green == mn and bc = 1, so h6 = 6 and the hue is 1, not 0; sextantColour wraps
  // it.
  if (c.red == mx)
    h6 = c.green == mn ? 5 + bc : 1 - gc;
  else if (c.green == mx)
    h6 = c.blue == mn ? 1 + rc : 3 - bc;
  else
    h6 = c.red == mn ? 3 + gc : 5 - rc;
  return {h6 * static_cast<float>(1.0 / 6), saturation, lightness};
}

Rgb hslToRgb(const Hsl& c) {
  const float l = c.lightness, s = c.saturation;
  const float m2 = l <= 0.5f ? (s + 1) * l : s + l - s * l;
  if (m2 <= 0) return {0, 0, 0};
  return sextantColour(c.hue, 2 * l - m2, m2);
}

float hueLuminance(float hue, float saturation) {
  const float m2 = (saturation + 1) * 0.5f;
  if (m2 <= 0) return 0;
  const Rgb c = sextantColour(hue, 1 - m2, m2);
  return static_cast<float>(0.28 * c.red + 0.52 * c.green + 0.2 * c.blue);
}

Hsy toHsy(const Rgb& colour) {
  const Hsl hsl = rgbToHsl(colour);
  const float y0 = hueLuminance(hsl.hue, hsl.saturation);
  const float l = hsl.lightness;
  // With y0 = 0.28, lightness 0.5 gives 0.28 and 0.75 gives 0.5 * 0.72 + 0.28 = 0.64.
  const float y = l > 0.5f ? (l - 0.5f) * 2 * (1 - y0) + y0 : l * 2 * y0;
  return {hsl.hue, hsl.saturation, y};
}

Rgb fromHsy(const Hsy& c) {
  const float y0 = std::clamp(hueLuminance(c.hue, c.saturation), 0.0f, 1.0f);
  const float y = c.luminance;
  float l;
  // Testing the ends first keeps the divisors nonzero: below, y > y0 implies y0 < 1, and y <= y0
  // implies y0 > 0.
  if (y >= 1)
    l = 1;
  else if (y <= 0)
    l = 0;
  else if (y > y0)
    l = (y - y0) / (1 - y0) * 0.5f + 0.5f;
  else
    l = y / y0 * 0.5f;
  return hslToRgb({c.hue, c.saturation, l});
}

}  // namespace corvantix
