#pragma once

#include "render/PixelFrame.h"
#include "render/RenderTables.h"

namespace corvantix {

// Two rings that depend on the distance from the centre only.

// For rsun <= n < rhalo: brightest at the sun's edge, 0 at rhalo.
Light haloLight(const RenderTables& tables, const RenderFrame& frame, int32_t n);

// For rbow <= n < rbowOut: bowColour from the inner (entry 0) to the outer edge (entry 200).
Light bowLight(const RenderTables& tables, const RenderFrame& frame, int32_t n);

}  // namespace corvantix
