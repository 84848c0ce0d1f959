// The host's rectangles as the test filters read and set them, through the 16-bit record or
// the big-document one.
#pragma once

#include "pluginapi/FilterRecord.h"

namespace corvantix {

bool usesBigCoordinates(const FilterRecord& r);
PiRect32 filterRectOf(const FilterRecord& r);
PiPoint32 floatCoordOf(const FilterRecord& r);
// Sets in and out to rect, and the mask too when the host has one.
void setRects(FilterRecord& r, const PiRect32& rect);

}  // namespace corvantix
