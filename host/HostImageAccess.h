#pragma once

#include "image/Rect.h"

namespace corvantix {

// Asks the host (at the next advanceHost) for a rectangle in the coordinates of the current
// sampling: shifted by the floating selection's origin and the pan, all planes, rate previewZoom.
void requestArea(const Rect& area);
// Calls advanceState; its result goes to the result slot. Returns true when the data is there.
bool advanceHost();
// Makes renderArea the area of the next render at the given zoom and prepares the host's
// rectangles, planes, rates and paddings for it.
void setupRenderArea(int32_t zoom);
// The final render: the filter rectangle at zoom 1.
void setupFinalArea();

// Out rectangle size of the host (the render target's size comes with buffer renders).
int32_t outputWidth();
int32_t outputHeight();

bool testAbort();

}  // namespace corvantix
