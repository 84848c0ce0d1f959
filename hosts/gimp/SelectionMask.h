// GIMP's selection as the document's mask, and the merge that must not mask a second time.
#pragma once

#include <gegl.h>
#include <libgimp/gimp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvantix::hosts {

// The part of the image's selection under the drawable (shifted by its offsets), one byte per
// pixel; empty when nothing is selected, which the filter takes as all of it. False and GIMP's
// message when the selection cannot be read.
bool selectionUnderDrawable(gint32 image, gint32 drawable, std::vector<uint8_t>& mask, std::string& error);
// The same for a rectangle of the image.
bool selectionInRectangle(gint32 image, const GeglRectangle& area, std::vector<uint8_t>& mask, std::string& error);

// Merges the drawable's shadow buffer as one undo step and updates the view. The filter has
// masked its result with the selection already, so the selection is lifted around the merge
// and put back as it was, whatever failed. False and GIMP's message when the merge or putting the
// selection back failed.
bool mergeShadowUnmasked(gint32 image, gint32 drawable, std::string& error);

}  // namespace corvantix::hosts
