#pragma once

#include <cstdint>

#include "render/RenderTables.h"

namespace corvantix {

// fractalNoise eight points at a time, where the processor has 256-bit integer lanes (AVX2).
// Each returns how many of the first points it took, a multiple of 8 (0 without AVX2); the
// caller takes the rest. The sum is added to `sum`.
int32_t fractalNoisesOfEight(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count,
                             int32_t* noises);
int32_t fractalNoiseSumOfEight(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count,
                               int64_t& sum);

}  // namespace corvantix
