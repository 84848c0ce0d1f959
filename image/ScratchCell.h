#pragma once

#include <cstdint>

namespace corvantix {

// The light of the sun alone at one pixel, on the 15-bit scale, and the unit it is measured in.
struct RenderLight {
  float red, green, blue, unit;
};

struct RimRecord {
  int32_t rimWeight;
};

// One cell of a render task's Scratch grid: what renderBlock leaves for compositing.
struct ScratchCell {
  RenderLight renderLight;
  RimRecord rim;
};

}  // namespace corvantix
