// What the test filters that work one row per Continue call share: a request for one row and
// inverting the row the host served.
#pragma once

#include "pluginapi/FilterRecord.h"
#include "tests/plugins/HostRects.h"

namespace corvantix {

// Sets in and out to one row of the filter rectangle (and the mask, when the host has one).
void requestRow(FilterRecord& r, int32_t row);
// Empty in, out and mask rectangles: nothing more to process.
void clearRects(FilterRecord& r);
// Inverts the served row into the output; unselected pixels keep their value.
void invertRow(const FilterRecord& r);

}  // namespace corvantix
