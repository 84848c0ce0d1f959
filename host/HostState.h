#pragma once

#include <cstdint>

#include "image/Rect.h"

namespace corvantix {

// What a render or an export changes of the host's request and the run fields, kept to be put back.
struct HostState {
  Rect inRect, outRect, maskRect;
  int32_t previewZoom, panX, panY, renderMode;
  int32_t maskRowOffset, inputRowOffset;
  Rect renderArea;
};

HostState saveHostState();
void restoreHostState(const HostState& state);

}  // namespace corvantix
