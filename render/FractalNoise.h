#pragma once

#include <cstdint>

#include "render/NoiseOctaves.h"
#include "render/RenderTables.h"

namespace corvantix {

// Ridged sum of octaves; non-negative. Coordinates are taken modulo 2^32.
int32_t fractalNoise(const RenderTables& tables, int64_t a, int64_t b);

// fractalNoise of count points, equal to each alone, and their sum; four points are blended side
// by side, one point per lane, octave after octave.
void fractalNoises(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count, int32_t* noises);
int64_t fractalNoiseSum(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count);

}  // namespace corvantix
