// The preview pane: the filter area reduced by an integer zoom, with the sun rendered into it;
// zoomed with three buttons, panned by dragging, and clicked to place the sun.
#pragma once

#include <cstdint>

#include "platform/ui/Geometry.h"

namespace corvantix::dialog {

// The smallest zoom at which the whole filter area fits the pane's box.
int32_t ComputeFitZoom(int32_t width, int32_t height);
// The dialog-start step: fit zoom, box size, the zoom reset to fit and the pan to 0.
void StartPreviewGeometry();
void PreviewGeometry(int32_t zoom);
void RenderPreview();
void DrawPreview();

// Zoom buttons 32, 33 and 34: whether the zoom changed (the preview then renders again).
bool OnZoomCommand(int32_t id);
void RefreshZoomButtons();
// The pan moved so that the image point in the middle stays there when the zoom goes from a to b.
void KeepCentre(int32_t from, int32_t to);
void ClampPan(int32_t zoom);

void OnPreviewPress(ui::Point client);
void OnPreviewDrag(ui::Point client);
// Whether the release placed the sun: it does unless the press panned the image.
bool OnPreviewRelease(ui::Point client);
// The sun's centre at a client position; a click in the margins puts it outside the image.
void SetSunCentreAt(ui::Point client);

}  // namespace corvantix::dialog
