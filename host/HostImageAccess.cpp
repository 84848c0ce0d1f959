#include "host/HostImageAccess.h"

#include "host/CallContext.h"
#include "host/HostRects.h"
#include "host/RunState.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

namespace {

// All planes, the zoom as the sampling rate, edge replication, no dummy planes, no auto mask.
void requestPlanesAndRates(FilterRecord& record, int32_t zoom) {
  record.inLoPlane = record.outLoPlane = 0;
  record.inHiPlane = record.outHiPlane = int16_t(record.planes - 1);
  const PiFixed rate = PiFixed(uint32_t(zoom) << 16);
  record.inputRate = rate;
  record.maskRate = rate;
  record.inputPadding = record.outputPadding = record.maskPadding = kPiPaddingEdgeReplicate;
  record.inPreDummyPlanes = record.inPostDummyPlanes = 0;
  record.outPreDummyPlanes = record.outPostDummyPlanes = 0;
  record.autoMask = 0;
}

}  // namespace

void requestArea(const Rect& area) {
  FilterRecord& record = *filterRecord();
  const SettingsRecord& settings = *callContext.settings;
  const int32_t zoom = settings.previewZoom;
  Rect rect = offsetRect(area, getFloatCoordH() / zoom, getFloatCoordV() / zoom);
  rect = offsetRect(rect, settings.panX / zoom, settings.panY / zoom);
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

void setupRenderArea(int32_t zoom) {
  FilterRecord& record = *filterRecord();
  RunState& run = *callContext.runState;
  callContext.settings->previewZoom = zoom;
  run.filterWidth = rectWidth(renderArea);
  run.filterHeight = rectHeight(renderArea);
  run.renderLastColumn = run.filterWidth - 1;
  run.renderLastRow = run.filterHeight - 1;
  setInRect(renderArea);
  setOutRect(renderArea);
  const Rect filter = getFilterRect();
  setMaskRect(record.haveMask ? renderArea : Rect{filter.top, filter.left, filter.top + 1, filter.left + 1});
  requestPlanesAndRates(record, zoom);
  run.maskRowOffset = renderArea.top - filter.top;
  run.inputRowOffset = renderArea.top - filter.top;
}

void setupFinalArea() {
  renderArea = getFilterRect();
  setupRenderArea(1);
}

int32_t outputWidth() { return rectWidth(getOutRect()); }
int32_t outputHeight() { return rectHeight(getOutRect()); }

bool testAbort() {
  const FilterRecord& record = *filterRecord();
  return record.abortProc && record.abortProc();
}

}  // namespace corvantix
