#pragma once

#include "image/Rect.h"
#include "image/RectHelpers.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

// The host's rectangles, through the 32-bit big-document record when the host uses it and the
// 16-bit fields of the FilterRecord otherwise.
Rect getFilterRect();
Rect getInRect();
Rect getOutRect();
Rect getMaskRect();
void setInRect(const Rect& rect);
void setOutRect(const Rect& rect);
void setMaskRect(const Rect& rect);
// Origin of a floating selection: horizontal and vertical.
int32_t getFloatCoordH();
int32_t getFloatCoordV();

}  // namespace corvantix
