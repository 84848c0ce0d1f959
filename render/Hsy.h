// The HSY colour model of the "color" and "luminance" glue modes: HSL whose lightness is
// remapped so that a fully saturated hue at L = 0.5 has the luminance of that hue.
#pragma once

namespace corvantix {

struct Rgb {
  float red, green, blue;
};

struct Hsl {
  float hue, saturation, lightness;
};

struct Hsy {
  float hue, saturation, luminance;
};

Hsl rgbToHsl(const Rgb& colour);
Rgb hslToRgb(const Hsl& colour);
// The luminance of the hue at lightness 0.5 (0.28 red + 0.52 green + 0.2 blue).
float hueLuminance(float hue, float saturation);
Hsy toHsy(const Rgb& colour);
Rgb fromHsy(const Hsy& colour);

}  // namespace corvantix
