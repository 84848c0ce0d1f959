#pragma once

#include <cstdint>

#include "render/PixelFrame.h"
#include "render/RenderTables.h"
#include "render/StreakNoise.h"

// Wedges of streaky light between the sun's edge and the flare radius.

// For flareInner <= n < rflare. samples: the task's streak samples, started for the frame, or
// null to draw every sample here.
Light flareLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel,
                 StreakSamples* samples);
