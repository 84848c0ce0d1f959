#pragma once

namespace corvantix {

// Builds the 8-bit planar copy of the source at preview resolution; the preview geometry has set
// the copy's width, height and plane size.
void copySourceProxy();

}  // namespace corvantix
