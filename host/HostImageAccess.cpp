/*
 * Fills the request fields of the host's record and has the host act on them. The request
 * functions only write rectangles, planes, rates and paddings; advanceHost then makes the call
 * that delivers the data.
 */
#include "host/HostImageAccess.h"

#include "host/CallContext.h"
#include "host/HostRects.h"

namespace corvantix {

namespace {

// All planes, the zoom as the sampling rate, edge replication, no dummy planes, no auto mask.
void requestPlanesAndRates(FilterRecord& record, int32_t zoom) {
  record.inLoPlane = record.outLoPlane = 0;
  // The plane range is inclusive: 3 planes are requested as 0 to 2.
  record.inHiPlane = record.outHiPlane = int16_t(record.planes - 1);
  // Rates are 16.16 fixed point, so zoom 2 becomes 0x00020000.
  const PiFixed rate = PiFixed(uint32_t(zoom) << 16);
  record.inputRate = rate;
  record.maskRate = rate;
  record.inputPadding = record.outputPadding = record.maskPadding = kPiPaddingEdgeReplicate;
  record.inPreDummyPlanes = record.inPostDummyPlanes = 0;
  record.outPreDummyPlanes = record.outPostDummyPlanes = 0;
  record.autoMask = 0;
}

}  // namespace

void requestArea(const Rect& area, const HostSampling& sampling) {
  FilterRecord& record = *filterRecord();
  const int32_t zoom = sampling.zoom;
  // The area is already in zoomed pixels, so only the shifts are divided, and zoom must not be 0.
  // Each division truncates on its own: at zoom 2 an origin of 3 and a pan of 3 shift by 1 + 1,
  // not by 3.
  Rect rect = offsetRect(area, getFloatCoordH() / zoom, getFloatCoordV() / zoom);
  rect = offsetRect(rect, sampling.panX / zoom, sampling.panY / zoom);
  setInRect(rect);
  setOutRect(rect);
  if (record.haveMask) setMaskRect(rect);
  requestPlanesAndRates(record, zoom);
}

bool advanceHost() {
  const PiResult result = filterRecord()->advanceState();
  setResult(result);
  return result == kPiNoError;
}

void requestRenderArea(const Rect& area, int32_t zoom) {
  FilterRecord& record = *filterRecord();
  setInRect(area);
  setOutRect(area);
  const Rect filter = getFilterRect();
  setMaskRect(record.haveMask ? area : Rect{filter.top, filter.left, filter.top + 1, filter.left + 1});
  requestPlanesAndRates(record, zoom);
}

bool testAbort() {
  const FilterRecord& record = *filterRecord();
  return record.abortProc && record.abortProc();
}

}  // namespace corvantix
