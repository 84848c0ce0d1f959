// advanceState: the document's pixels, lent to the plug-in rectangle by rectangle.
// For now every rectangle is served at rate 1: a sample of the requested rectangle is the
// document's sample at the same position, and positions outside the document repeat its
// nearest edge. Sampling rates, padding values and dummy planes belong here when they come.
#include <algorithm>
#include <cstring>

#include "hosts/engine/EngineInternals.h"

namespace {

constexpr uint8_t kUnwrittenOutput = 0xCD;  // what the output holds before the plug-in writes it
constexpr int64_t kLargestServedBytes = int64_t(1) << 30;

bool isEmpty(const PiRect32& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

PiRect32 widen(const PiRect16& rect) { return {rect.top, rect.left, rect.bottom, rect.right}; }

struct Requests {
  PiRect32 in, out, mask;
};

Requests requestedRects(const Engine& engine) {
  if (engine.controls.bigDocument) {
    const PiBigDocument& big = engine.internals->bigDocument;
    return {big.inRect32, big.outRect32, big.maskRect32};
  }
  return {widen(engine.record.inRect), widen(engine.record.outRect), widen(engine.record.maskRect)};
}

int64_t area(const PiRect32& rect) {
  return isEmpty(rect) ? 0 : int64_t(rect.bottom - rect.top) * int64_t(rect.right - rect.left);
}

// Offset of a document sample, with positions outside the document moved to its edge.
size_t documentOffset(const EngineDocument& document, int64_t x, int64_t y, int plane) {
  x = std::clamp<int64_t>(x, 0, document.width - 1);
  y = std::clamp<int64_t>(y, 0, document.height - 1);
  return size_t(y) * size_t(documentRowBytes(document)) +
         (size_t(x) * size_t(documentPlanes(document)) + size_t(plane)) * size_t(documentSampleBytes(document));
}

// Copies the rectangle's planes out of the document (or fills them), interleaved.
void serve(const EngineDocument& document, const PiRect32& rect, int16_t loPlane, int16_t hiPlane,
           bool fromDocument, ServedArea& served) {
  const int planes = documentPlanes(document);
  served.rect = rect;
  served.loPlane = std::max<int16_t>(loPlane, 0);
  served.hiPlane = std::min<int16_t>(hiPlane, int16_t(planes - 1));
  served.samples.clear();
  const int count = served.hiPlane - served.loPlane + 1;
  if (isEmpty(rect) || count <= 0 || document.width <= 0 || document.height <= 0) return;
  const size_t sampleBytes = size_t(documentSampleBytes(document));
  served.samples.assign(size_t(area(rect)) * size_t(count) * sampleBytes, kUnwrittenOutput);
  if (!fromDocument) return;
  uint8_t* to = served.samples.data();
  for (int64_t y = rect.top; y < rect.bottom; ++y)
    for (int64_t x = rect.left; x < rect.right; ++x)
      for (int plane = served.loPlane; plane <= served.hiPlane; ++plane, to += sampleBytes)
        std::memcpy(to, document.pixels.data() + documentOffset(document, x, y, plane), sampleBytes);
}

void serveMask(const EngineDocument& document, const PiRect32& rect, ServedArea& served) {
  served.rect = rect;
  served.samples.clear();
  if (isEmpty(rect) || document.mask.empty()) return;
  served.samples.reserve(size_t(area(rect)));
  for (int64_t y = rect.top; y < rect.bottom; ++y)
    for (int64_t x = rect.left; x < rect.right; ++x)
      served.samples.push_back(document.mask[size_t(std::clamp<int64_t>(y, 0, document.height - 1)) *
                                                 size_t(document.width) +
                                             size_t(std::clamp<int64_t>(x, 0, document.width - 1))]);
}

int32_t rowBytes(const EngineDocument& document, const ServedArea& served) {
  if (served.samples.empty()) return 0;
  return (served.rect.right - served.rect.left) * (served.hiPlane - served.loPlane + 1) *
         documentSampleBytes(document);
}

bool copiesSource(const Engine& engine) {
  const auto& cases = engine.plugin.properties.filterCases;
  const int16_t filterCase = engineFilterCase(engine);
  if (filterCase < 1 || size_t(filterCase) > cases.size()) return true;
  return !(cases[size_t(filterCase - 1)].flags1 & kFilterCaseDontCopySource);
}

}  // namespace

namespace {

// What serving the requests would allocate, counting every plane.
int64_t servedBytes(const Engine& engine, const Requests& requests) {
  const int64_t pixelBytes = int64_t(documentPlanes(engine.document)) * documentSampleBytes(engine.document);
  return (area(requests.in) + area(requests.out)) * pixelBytes + area(requests.mask);
}

}  // namespace

bool areasRequested(const Engine& engine) {
  const Requests requests = requestedRects(engine);
  return !isEmpty(requests.in) || !isEmpty(requests.out) || !isEmpty(requests.mask);
}

void commitOutput(Engine& engine) {
  EngineInternals& internals = *engine.internals;
  if (!internals.outputPending) return;
  internals.outputPending = false;
  EngineDocument& document = engine.document;
  const ServedArea& out = internals.output;
  if (out.samples.empty()) return;
  const size_t sampleBytes = size_t(documentSampleBytes(document));
  const uint8_t* from = out.samples.data();
  for (int64_t y = out.rect.top; y < out.rect.bottom; ++y)
    for (int64_t x = out.rect.left; x < out.rect.right; ++x)
      for (int plane = out.loPlane; plane <= out.hiPlane; ++plane, from += sampleBytes)
        if (x >= 0 && y >= 0 && x < document.width && y < document.height)
          std::memcpy(document.pixels.data() + documentOffset(document, x, y, plane), from, sampleBytes);
}

void serveRequestedAreas(Engine& engine) {
  commitOutput(engine);
  EngineInternals& internals = *engine.internals;
  FilterRecord& record = engine.record;
  const Requests requests = requestedRects(engine);

  serve(engine.document, requests.in, record.inLoPlane, record.inHiPlane, true, internals.input);
  serve(engine.document, requests.out, record.outLoPlane, record.outHiPlane, copiesSource(engine),
        internals.output);
  serveMask(engine.document, record.haveMask ? requests.mask : PiRect32{}, internals.mask);
  internals.outputPending = true;

  record.inData = internals.input.samples.empty() ? nullptr : internals.input.samples.data();
  record.inRowBytes = rowBytes(engine.document, internals.input);
  record.outData = internals.output.samples.empty() ? nullptr : internals.output.samples.data();
  record.outRowBytes = rowBytes(engine.document, internals.output);
  record.maskData = internals.mask.samples.empty() ? nullptr : internals.mask.samples.data();
  record.maskRowBytes = internals.mask.samples.empty() ? 0 : internals.mask.rect.right - internals.mask.rect.left;
}

PiResult advanceStateService() {
  Engine& engine = *activeEngine();
  ++engine.counters.advanceStateCalls;
  if (engine.controls.advanceStateResult != kPiNoError) return engine.controls.advanceStateResult;
  if (servedBytes(engine, requestedRects(engine)) > kLargestServedBytes) return kPiOutOfMemory;
  serveRequestedAreas(engine);
  return kPiNoError;
}
