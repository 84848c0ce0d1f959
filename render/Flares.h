#pragma once

#include <cstdint>

#include "render/PixelFrame.h"
#include "render/RenderTables.h"

// Wedges of streaky light between the sun's edge and the flare radius.

// Anti-aliased line walk over a sheared lattice noise, 0 ... 255. Its products wrap modulo 2^32.
int32_t streakNoise(const RenderTables& tables, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t scale);

// For flareInner <= n < rflare.
Light flareLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel);
