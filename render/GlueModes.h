// The 19 glue modes: how the sun's light (the blend layer) is combined with the source pixel
// (the base). The table is also the scripting enumeration and the list the dialog shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/PixelTypes.h"

namespace corvantix {

constexpr int32_t kGlueFull = 32768;  // full colour on the 15-bit scale
constexpr int32_t kGlueHalf = 16384;

struct GlueContext {
  int32_t rimWeight;  // 0 inside the sun disc, 1 ... 3 on its rim, 4 outside
  bool transparency;  // the host image has a transparency plane
};

// glueBlend over a row of pixels: out[i] = glueBlend(light[i], source[i], glue, {rimWeights[i],
// transparency}).
struct GlueRow {
  const RgbaFloat* light;
  const int32_t* rimWeights;
  const RgbaFloat* source;  // "normal" reads it only for its alpha, under transparency
  RgbaFloat* out;
  int32_t count;
  bool transparency;
};
using GlueRowFunction = void (*)(const GlueRow& row);

// The row loops of one mode, its arithmetic inlined. Each gives what glueBlend gives; the
// unchecked ones skip the range checks of the scale conversions where the caller knows them
// idle: light conditioned for output (colours within 0 ... 1, never NaN), and for
// conditionedOverIntegers sources read from integer samples too (within 0 ... 2).
struct GlueRows {
  GlueRowFunction checked, conditioned, conditionedOverIntegers;
};

// Codes and names are the scripting enumeration's (kGlueEnumerators); this table adds the blends.
struct GlueMode {
  int32_t value;  // the settings field `glue`
  GlueRows rows;
  bool readsSource;
};

constexpr int kGlueModeCount = 19;
extern const GlueMode kGlueModes[kGlueModeCount];

constexpr int32_t kGlueNormal = 1;
constexpr int32_t kGlueComposite = 11;

// The mode of a settings value; any value outside 1 ... 19 blends as "normal".
const GlueMode& glueModeFor(int32_t glue);

// The name a user sees for a settings value, by the same rule.
std::string_view glueModeName(int32_t glue);

// The sun light over the source pixel; colours normalised to 1.0. Without transparency the
// result carries the light's alpha. With it, "composite" lays its glow layer over the source
// and every other mode changes colour, not coverage: the result keeps the source's alpha.
RgbaFloat glueBlend(const RgbaFloat& light, const RgbaFloat& source, int32_t glue, const GlueContext& context);

}  // namespace corvantix
