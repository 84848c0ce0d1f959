#pragma once

#include <cstdint>

namespace corvantix {

constexpr int kResampleTaps = 5;
constexpr int kResamplePhases = 128;

// Five-tap windowed-sinc weights per 1/128 pixel phase. Table k weighs the pixel at
// offset 2 - k from the base pixel. The integer forms sum to exactly 2048 and 32768.
struct ResampleWeights {
  float weightsFloat[kResampleTaps][kResamplePhases];
  int32_t weights2048[kResampleTaps][kResamplePhases];
  int32_t weights32768[kResampleTaps][kResamplePhases];
};

void buildResampleWeights(ResampleWeights& weights);

}  // namespace corvantix
