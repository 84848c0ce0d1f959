/*
 * Packs access to the host into a table of functions that renders and exports call instead of the
 * host itself. The functions keep no state of their own: they look up the current filter record
 * when called, so the table is usable only while a host call's context is set. A source request
 * sets the rectangles, advances the host and describes the data it delivered in a HostBlockView.
 * The outcome of advancing also lands in the result slot, which getResult reads.
 */
#include "host/HostServices.h"

#include "host/CallContext.h"
#include "host/HostBuffers.h"
#include "host/HostImageAccess.h"
#include "host/HostPixels.h"
#include "host/HostRects.h"

namespace corvantix {

namespace {

void hostProgress(int32_t done, int32_t total) {
  const FilterRecord& record = *filterRecord();
  if (record.progressProc) record.progressProc(done, total);
}

PiResult requestBlock(const Rect& block, const HostSampling& sampling) {
  requestArea(block, sampling);
  // The returned bool can be dropped, because the same outcome is already in the result slot.
  advanceHost();
  return currentResult();
}

// Only memory of the host's pool, as it comes: the dispatcher falls back to the heap itself.
void* allocateBuffer(int32_t bytes, PiBufferId* id) {
  // With no suite at all, allocateHostBlock would give heap memory even under fail, and that has
  // no id by which freeBuffer could release it.
  if (!filterRecord()->bufferProcs) return nullptr;
  HostBlock block = allocateHostBlock(bytes, WhenHostRefuses::fail, HostContents::uncleared);
  *id = block.buffer;
  return block.data;
}

void freeBuffer(PiBufferId id) {
  // For a host buffer freeHostBlock uses only the id, so the data pointer can stay null.
  HostBlock block{nullptr, id};
  freeHostBlock(block);
}

HostImage image() {
  const FilterRecord& record = *filterRecord();
  return {hostDepthClass(), record.planes,         hasEditableTransparency(record.filterCase),
          getFilterRect(),  record.iccProfileData, record.iccProfileSize};
}

// Both bounds count, so planes 0 to 2 make three samples; a reversed range makes none.
int32_t samplesOf(int16_t loPlane, int16_t hiPlane) {
  const int32_t samples = hiPlane - loPlane + 1;
  return samples > 0 ? samples : 0;
}

// The view is a snapshot that does not follow later changes in the record, so it must be taken
// again after the host has been advanced.
HostBlockView blockView() {
  const FilterRecord& record = *filterRecord();
  const Rect out = getOutRect();
  HostBlockView view{};
  view.depth = hostDepthClass();
  view.in = static_cast<const uint8_t*>(record.inData);
  view.inRowBytes = record.inRowBytes;
  view.inSamples = samplesOf(record.inLoPlane, record.inHiPlane);
  // -1 means no alpha: either the image has no editable transparency, or the index lies past the
  // requested samples, as index 3 does with three samples.
  view.inAlpha =
      hasEditableTransparency(record.filterCase) && record.inLayerPlanes < view.inSamples ? record.inLayerPlanes : -1;
  view.out = static_cast<uint8_t*>(record.outData);
  view.outRowBytes = record.outRowBytes;
  view.outSamples = samplesOf(record.outLoPlane, record.outHiPlane);
  view.outAlpha =
      hasEditableTransparency(record.filterCase) && record.inLayerPlanes < view.outSamples ? record.inLayerPlanes : -1;
  view.outColumns = rectWidth(out);
  view.outRows = rectHeight(out);
  view.mask = record.haveMask ? static_cast<const uint8_t*>(record.maskData) : nullptr;
  view.maskRowBytes = record.maskRowBytes;
  // An empty plane range holds no samples to address, so the pointer is nulled and one null test
  // covers both cases.
  if (view.inSamples == 0) view.in = nullptr;
  if (view.outSamples == 0) view.out = nullptr;
  return view;
}

// Only input is wanted: the out and mask rectangles shrink to the filter rectangle's corner.
bool requestSource(const Rect& area, const HostSampling& sampling, HostBlockView& view) {
  const Rect filter = getFilterRect();
  const Rect onePixel{filter.top, filter.left, filter.top + 1, filter.left + 1};
  requestArea(area, sampling);
  // This must follow requestArea, which sets the out rectangle and, where there is a mask, the
  // mask rectangle to the full area.
  setOutRect(onePixel);
  setMaskRect(onePixel);
  // On failure the caller's view stays untouched and the reason is in the result slot.
  if (!advanceHost()) return false;
  view = blockView();
  return true;
}

RequestRects requestRects() { return {getInRect(), getOutRect(), getMaskRect()}; }

// Planes, rates and paddings are not part of the saved request and stay as last set.
void setRequestRects(const RequestRects& rects) {
  setInRect(rects.in);
  setOutRect(rects.out);
  setMaskRect(rects.mask);
}

}  // namespace

RenderHost hostServices() {
  RenderHost host{};
  host.jobs.abortRequested = testAbort;
  host.jobs.reportProgress = hostProgress;
  host.jobs.getResult = currentResult;
  host.jobs.setResult = setResult;
  host.jobs.requestBlock = requestBlock;
  host.jobs.allocateBuffer = allocateBuffer;
  host.jobs.freeBuffer = freeBuffer;
  host.image = image;
  host.requestRenderArea = requestRenderArea;
  host.requestSource = requestSource;
  host.blockView = blockView;
  host.requestRects = requestRects;
  host.setRequestRects = setRequestRects;
  return host;
}

}  // namespace corvantix
