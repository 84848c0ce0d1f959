/*
 * Copies the request rectangles, view settings and run offsets that a render changes into a value
 * and later writes them back, so a save must come before the changes and its restore after them.
 */
#include "render/HostState.h"

#include "image/RenderMode.h"
#include "render/RenderArea.h"

namespace corvantix {

HostState saveHostState(const SettingsRecord& settings, const RenderRun& run, const RenderHost& host) {
  // Positional: the order must follow HostState's fields, where a swap of two integers would still
  // compile.
  return {host.requestRects(), settings.previewZoom, settings.panX,      settings.panY,
          settings.renderMode, run.maskRowOffset,    run.inputRowOffset, run.renderArea};
}

void restoreHostState(const HostState& state, SettingsRecord& settings, RenderRun& run, const RenderHost& host) {
  host.setRequestRects(state.rects);
  settings.previewZoom = state.previewZoom;
  settings.panX = state.panX;
  settings.panY = state.panY;
  settings.renderMode = state.renderMode;
  run.maskRowOffset = state.maskRowOffset;
  run.inputRowOffset = state.inputRowOffset;
  // Set before the geometry call below, so that the saved area does not replace the preview's.
  run.renderArea = state.renderArea;
  // Back in the dialog: the render geometry is the preview's again, not the export's.
  if (state.renderMode == kRenderPreview) setRenderGeometry(run, run.previewBounds, host.image().filterRect);
}

}  // namespace corvantix
