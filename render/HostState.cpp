#include "render/HostState.h"

namespace corvantix {

HostState saveHostState(const SettingsRecord& settings, const RenderRun& run, const RenderHost& host) {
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
  run.renderArea = state.renderArea;
}

}  // namespace corvantix
