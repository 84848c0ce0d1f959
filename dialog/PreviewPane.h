// The preview pane: the filter area reduced to fit the pane, with the sun rendered into it.
#pragma once

#include <cstdint>

#include "platform/ui/Geometry.h"

namespace corvantix::dialog {

// The smallest zoom at which the whole filter area fits the pane.
int32_t ComputeFitZoom(int32_t width, int32_t height);
// The dialog-start step: fit zoom, box size, the zoom reset to fit and the pan to 0.
void StartPreviewGeometry();
void PreviewGeometry(int32_t zoom);
void RenderPreview();
void DrawPreview();
void RefreshZoomButtons();
// A click on the pane while the whole image is in view: the sun's centre goes there.
void SetSunCentreAt(ui::Point client);

}  // namespace corvantix::dialog
