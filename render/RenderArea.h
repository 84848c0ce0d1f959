// The area of the next render: the run's render geometry and the host's request for it.
#pragma once

#include <cstdint>

#include "image/Rect.h"
#include "render/RenderHost.h"
#include "render/RenderRun.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// Makes the area the run's render area and derives the render geometry: its size, its last
// column and row, and the mask and input rows relative to the filter rectangle.
void setRenderGeometry(RenderRun& run, const Rect& area, const Rect& filterRect);

// Makes the area the area of the next render at the zoom (recorded as previewZoom) and
// prepares the host's rectangles, planes, rates and paddings for it.
void setupRenderArea(SettingsRecord& settings, RenderRun& run, const RenderHost& host, const Rect& area, int32_t zoom);
// The final render: the filter rectangle at zoom 1.
void setupFinalArea(SettingsRecord& settings, RenderRun& run, const RenderHost& host);

}  // namespace corvantix
