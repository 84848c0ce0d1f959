/*
 * Reads the filter rectangle and floating coordinates, and writes the request rectangles, in
 * whichever coordinate set is in force. One predicate makes that choice for reading and writing
 * alike, so a request lands in the fields the rectangle came from.
 */
#include "tests/plugins/HostRects.h"

namespace corvantix {

bool usesBigCoordinates(const FilterRecord& r) { return r.bigDocumentData && r.bigDocumentData->usesBigCoordinates; }

PiRect32 filterRectOf(const FilterRecord& r) {
  if (usesBigCoordinates(r)) return r.bigDocumentData->filterRect32;
  return {r.filterRect.top, r.filterRect.left, r.filterRect.bottom, r.filterRect.right};
}

PiPoint32 floatCoordOf(const FilterRecord& r) {
  if (usesBigCoordinates(r)) return r.bigDocumentData->floatCoord32;
  return {r.floatCoord.v, r.floatCoord.h};
}

void setRects(FilterRecord& r, const PiRect32& rect) {
  // Without a host mask the mask rectangle is written empty, which also clears one left by an
  // earlier request.
  const PiRect32 mask = r.haveMask ? rect : PiRect32{};
  if (usesBigCoordinates(r)) {
    r.bigDocumentData->inRect32 = r.bigDocumentData->outRect32 = rect;
    r.bigDocumentData->maskRect32 = mask;
    return;
  }
  r.inRect = r.outRect = {int16_t(rect.top), int16_t(rect.left), int16_t(rect.bottom), int16_t(rect.right)};
  r.maskRect = {int16_t(mask.top), int16_t(mask.left), int16_t(mask.bottom), int16_t(mask.right)};
}

}  // namespace corvantix
