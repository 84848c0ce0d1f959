/*
 * Records the area of the next render in the run and the settings, then asks the host for it.
 * setupFinalArea is the same path with the whole filter rectangle at zoom 1.
 */
#include "render/RenderArea.h"

#include "image/RectHelpers.h"

namespace corvantix {

void setRenderGeometry(RenderRun& run, const Rect& area, const Rect& filterRect) {
  run.renderArea = area;
  run.filterWidth = rectWidth(area);
  run.filterHeight = rectHeight(area);
  run.renderLastColumn = run.filterWidth - 1;
  run.renderLastRow = run.filterHeight - 1;
  // An area starting at row 130 in a filter rectangle starting at 100 gives an offset of 30.
  run.maskRowOffset = area.top - filterRect.top;
  run.inputRowOffset = area.top - filterRect.top;
}

void setupRenderArea(SettingsRecord& settings, RenderRun& run, const RenderHost& host, const Rect& area, int32_t zoom) {
  settings.previewZoom = zoom;
  setRenderGeometry(run, area, host.image().filterRect);
  host.requestRenderArea(area, zoom);
}

void setupFinalArea(SettingsRecord& settings, RenderRun& run, const RenderHost& host) {
  setupRenderArea(settings, run, host, host.image().filterRect, 1);
}

}  // namespace corvantix
