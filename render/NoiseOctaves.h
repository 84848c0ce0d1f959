#pragma once

#include <cstdint>

#include "render/RenderTables.h"

namespace corvantix {

// Bilinear lattice noise with smoothstep weights, about -8192 ... 8064. Coordinates repeat
// every 2^20 units, so they are taken modulo 2^32 like every texture coordinate.
int32_t valueNoise(const RenderTables& tables, uint32_t x, uint32_t y, int32_t salt);

// The four octaves every texture sample sums: (n16 + 2 n4 + n1) × 5 + 7 n8, where nk is
// valueNoise near k times (a, b), each octave with its own shift and salt. Equal to those four
// valueNoise calls; they are computed side by side, one octave per lane.
int32_t mainOctaves(const RenderTables& tables, uint32_t a, uint32_t b);

}  // namespace corvantix
