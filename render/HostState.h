#pragma once

#include <cstdint>

#include "image/Rect.h"
#include "render/RenderHost.h"
#include "render/RenderRun.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// What a render or an export changes of the host's request and the run fields, kept to be put back.
struct HostState {
  RequestRects rects;
  int32_t previewZoom, panX, panY, renderMode;
  int32_t maskRowOffset, inputRowOffset;
  Rect renderArea;
};

HostState saveHostState(const SettingsRecord& settings, const RenderRun& run, const RenderHost& host);
// Restoring a state of the dialog (renderMode 1) also makes the preview the render area again.
void restoreHostState(const HostState& state, SettingsRecord& settings, RenderRun& run, const RenderHost& host);

}  // namespace corvantix
