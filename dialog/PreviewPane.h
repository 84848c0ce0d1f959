// The preview pane: the filter area reduced by an integer zoom, with the sun rendered into it;
// zoomed with three buttons, panned by dragging, and clicked to place the sun.
#pragma once

#include <cstdint>

#include "platform/ui/Geometry.h"

namespace corvantix::dialog {

struct DialogSession;

// The smallest zoom at which the whole filter area fits the pane's box.
int32_t ComputeFitZoom(int32_t width, int32_t height);
// The dialog-start step: fit zoom, box size, the zoom reset to fit and the pan to 0.
void StartPreviewGeometry(DialogSession& session);
void PreviewGeometry(DialogSession& session, int32_t zoom);
void RenderPreview(DialogSession& session);
void DrawPreview(DialogSession& session);

// Zoom buttons 32, 33 and 34: whether the zoom changed (the preview then renders again).
bool OnZoomCommand(DialogSession& session, int32_t id);
void RefreshZoomButtons(DialogSession& session);
// The pan moved so that the image point in the middle stays there when the zoom goes from a to b.
void KeepCentre(DialogSession& session, int32_t from, int32_t to);
void ClampPan(DialogSession& session, int32_t zoom);

void OnPreviewPress(DialogSession& session, ui::Point client);
void OnPreviewDrag(DialogSession& session, ui::Point client);
// Whether the release placed the sun: it does unless the press panned the image.
bool OnPreviewRelease(DialogSession& session, ui::Point client);
// The sun's centre at a client position; a click in the margins puts it outside the image.
void SetSunCentreAt(DialogSession& session, ui::Point client);

}  // namespace corvantix::dialog
