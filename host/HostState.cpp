/*
 * Saves the request rectangles, some settings, the run's row offsets and the render area, and
 * later writes them back. Both functions need the handles locked, as they use the settings and run
 * state untested.
 */
#include "host/HostState.h"

#include "host/CallContext.h"
#include "host/HostRects.h"
#include "host/RunState.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

HostState saveHostState() {
  const SettingsRecord& settings = *callContext.settings;
  const RunState& run = *callContext.runState;
  // The order must match HostState's fields, since swapped values of the same type would still
  // compile.
  return {getInRect(),   getOutRect(),        getMaskRect(),     settings.previewZoom, settings.panX,
          settings.panY, settings.renderMode, run.maskRowOffset, run.inputRowOffset,   renderArea};
}

void restoreHostState(const HostState& state) {
  SettingsRecord& settings = *callContext.settings;
  RunState& run = *callContext.runState;
  // The host is not advanced here, so its pixel data still belongs to the last request.
  setInRect(state.inRect);
  setOutRect(state.outRect);
  setMaskRect(state.maskRect);
  settings.previewZoom = state.previewZoom;
  settings.panX = state.panX;
  settings.panY = state.panY;
  settings.renderMode = state.renderMode;
  run.maskRowOffset = state.maskRowOffset;
  run.inputRowOffset = state.inputRowOffset;
  renderArea = state.renderArea;
}

}  // namespace corvantix
