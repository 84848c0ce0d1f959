#pragma once

#include "image/JobServices.h"
#include "image/Rect.h"

namespace corvantix {

// Asks the host (at the next advanceHost) for a rectangle at the sampling: shifted by the
// floating selection's origin and the pan, divided by the zoom, all planes, rate zoom.
void requestArea(const Rect& area, const HostSampling& sampling);
// Calls advanceState; its result goes to the result slot. Returns true when the data is there.
bool advanceHost();
// Prepares the host's rectangles, planes, rates and paddings for a render of the area at the
// zoom: in and out the area, the mask the area where the host has one and otherwise the pixel
// at the filter rectangle's corner.
void requestRenderArea(const Rect& area, int32_t zoom);

bool testAbort();

}  // namespace corvantix
