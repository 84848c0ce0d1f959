/*
 * Reads and writes the host's request rectangles in whichever of its two coordinate records is in
 * use. Every accessor makes that choice again through bigDocument(), where null means the 16-bit
 * fields, so callers see only Rect and 32-bit values. A filter record must be current, as nothing
 * here tests for one.
 */
#include "host/HostRects.h"

#include "host/CallContext.h"

namespace corvantix {

namespace {

// The big record being present is not enough: unless its flag is set, its fields are ignored.
const PiBigDocument* bigDocument() {
  const PiBigDocument* big = filterRecord()->bigDocumentData;
  return big && big->usesBigCoordinates ? big : nullptr;
}

// Setters share the getters' test, so both pick the same record; the cast only lets them write to
// it.
PiBigDocument* mutableBigDocument() { return const_cast<PiBigDocument*>(bigDocument()); }

// These conversions rely on the field order top, left, bottom, right in all the rectangle types.
Rect fromHost(const PiRect32& r) { return {r.top, r.left, r.bottom, r.right}; }
Rect fromHost(const PiRect16& r) { return {r.top, r.left, r.bottom, r.right}; }
PiRect32 toHost32(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
// Coordinates must fit -32768..32767 here; 40000 would reach the host as -25536.
PiRect16 toHost16(const Rect& r) { return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)}; }

}  // namespace

Rect getFilterRect() {
  const PiBigDocument* big = bigDocument();
  return big ? fromHost(big->filterRect32) : fromHost(filterRecord()->filterRect);
}

Rect getInRect() {
  const PiBigDocument* big = bigDocument();
  return big ? fromHost(big->inRect32) : fromHost(filterRecord()->inRect);
}

Rect getOutRect() {
  const PiBigDocument* big = bigDocument();
  return big ? fromHost(big->outRect32) : fromHost(filterRecord()->outRect);
}

Rect getMaskRect() {
  const PiBigDocument* big = bigDocument();
  return big ? fromHost(big->maskRect32) : fromHost(filterRecord()->maskRect);
}

// Only the record in use is written; the other keeps its old values.
void setInRect(const Rect& rect) {
  if (PiBigDocument* big = mutableBigDocument())
    big->inRect32 = toHost32(rect);
  else
    filterRecord()->inRect = toHost16(rect);
}

void setOutRect(const Rect& rect) {
  if (PiBigDocument* big = mutableBigDocument())
    big->outRect32 = toHost32(rect);
  else
    filterRecord()->outRect = toHost16(rect);
}

void setMaskRect(const Rect& rect) {
  if (PiBigDocument* big = mutableBigDocument())
    big->maskRect32 = toHost32(rect);
  else
    filterRecord()->maskRect = toHost16(rect);
}

int32_t getFloatCoordH() {
  const PiBigDocument* big = bigDocument();
  return big ? big->floatCoord32.h : filterRecord()->floatCoord.h;
}

int32_t getFloatCoordV() {
  const PiBigDocument* big = bigDocument();
  return big ? big->floatCoord32.v : filterRecord()->floatCoord.v;
}

}  // namespace corvantix
