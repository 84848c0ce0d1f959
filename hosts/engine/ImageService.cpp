// advanceState: the document's pixels, lent to the plug-in rectangle by rectangle at the
// plug-in's sampling rate and padding (the rules are in Engine.h).
#include <algorithm>
#include <cstring>

#include "hosts/engine/DocumentSampling.h"
#include "hosts/engine/EngineInternals.h"

namespace corvantix::hosts {

namespace {

// 1 GiB, held as a double like the sizes compared with it, so that huge rectangles cannot overflow
// before they are refused.
constexpr double kLargestServedBytes = double(int64_t(1) << 30);
constexpr int16_t kPaddingLargestValue = 255;

// An inverted rectangle counts as empty too.
bool isEmpty(const PiRect32& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

PiRect32 widen(const PiRect16& rect) { return {rect.top, rect.left, rect.bottom, rect.right}; }

double area(const PiRect32& rect) {
  return isEmpty(rect) ? 0 : (double(rect.bottom) - rect.top) * (double(rect.right) - rect.left);
}

struct Requests {
  SampleRequest in, out, mask;
};

// A whole positive number of document samples per served sample; 0 when the rate is not one.
int32_t wholeRate(PiFixed rate) {
  // A rate left at 0 means 1. Others are 16.16 fixed point: 131072 gives 2, while 98304 (1.5)
  // gives 0, which servable refuses.
  if (rate == 0) return 1;
  return rate > 0 && rate % 65536 == 0 ? rate / 65536 : 0;
}

// Gathers what the plug-in asked for into one form, whichever fields hold the rectangles, so that
// the later steps need not know where they came from.
Requests requestedAreas(const Engine& engine) {
  const FilterRecord& record = engine.record;
  Requests requests;
  if (engineUsesBigDocument(engine)) {
    const PiBigDocument& big = engine.internals->bigDocument;
    requests.in.rect = big.inRect32;
    requests.out.rect = big.outRect32;
    requests.mask.rect = big.maskRect32;
  } else {
    requests.in.rect = widen(record.inRect);
    requests.out.rect = widen(record.outRect);
    requests.mask.rect = widen(record.maskRect);
  }
  const int16_t lastPlane = int16_t(documentPlanes(engine.document) - 1);
  // Plane ranges are cut to the document: with four planes, 0 to 9 becomes 0 to 3. A range wholly
  // beyond it, such as 5 to 9, becomes 5 to 3, and serve gives such an empty range no data.
  requests.in.loPlane = std::max<int16_t>(record.inLoPlane, 0);
  requests.in.hiPlane = std::min(record.inHiPlane, lastPlane);
  requests.out.loPlane = std::max<int16_t>(record.outLoPlane, 0);
  requests.out.hiPlane = std::min(record.outHiPlane, lastPlane);
  // The output has no rate of its own; it follows the input's.
  requests.in.rate = requests.out.rate = wholeRate(record.inputRate);
  requests.mask.rate = wholeRate(record.maskRate);
  requests.in.padding = record.inputPadding;
  requests.out.padding = record.outputPadding;
  requests.mask.padding = record.maskPadding;
  // Without a mask the request becomes empty, so the checks and serving below pass over it.
  if (!record.haveMask || engine.document.mask.empty()) requests.mask.rect = {};
  return requests;
}

bool paddingKnown(int16_t padding) {
  return padding == kPiPaddingEdgeReplicate || (padding >= 0 && padding <= kPaddingLargestValue);
}

// The request can be served: a whole rate, and a padding it understands where it reaches out.
bool servable(const EngineDocument& document, const SampleRequest& request) {
  // An empty request passes whatever its rate or padding, so an area the plug-in does not use
  // cannot fail the call.
  if (isEmpty(request.rect)) return true;
  if (request.rate == 0) return false;
  return insideReduced(document, request) || paddingKnown(request.padding);
}

bool reduced(const SampleRequest& request) { return !isEmpty(request.rect) && request.rate != 1; }

// All planes must be asked for, because the plug-in is given a row stride and samples packed by
// the planes it requested; the document's rows have that layout only when nothing is left out.
bool lendsDocumentRows(const EngineDocument& document, const SampleRequest& request) {
  return request.rate == 1 && request.loPlane == 0 && request.hiPlane == documentPlanes(document) - 1 &&
         insideReduced(document, request);
}

bool lendsMaskRows(const EngineDocument& document, const SampleRequest& request) {
  return request.rate == 1 && insideReduced(document, request);
}

// Keeps the copy's memory for the next request of the same size.
void clear(ServedArea& served) {
  std::vector<uint8_t> samples = std::move(served.samples);
  // The reset leaves data null until something is served; commitOutput takes null as nothing to
  // write back.
  served = ServedArea{};
  served.samples = std::move(samples);
}

enum class Serving { input, output, mask };

// A reduced request inside the document, served at rate 1 from the reduced copy.
bool sampleReducedCopy(Engine& engine, const SampleRequest& request, Serving serving, uint8_t* to) {
  // False leaves the sampling to the caller: at rate 1, when the area reaches outside the
  // document, or when the copy would be too large.
  if (request.rate <= 1 || !insideReduced(engine.document, request)) return false;
  const EngineDocument* reduced = reducedCopy(engine, request.rate);
  if (!reduced) return false;
  // The rectangle is already in the coordinates of its rate, which are the copy's own pixels, so
  // only the rate changes.
  SampleRequest atOne = request;
  atOne.rate = 1;
  if (serving == Serving::mask)
    sampleMask(*reduced, atOne, to);
  else
    sampleDocument(*reduced, atOne, to);
  return true;
}

// Lends the request's planes: the document's rows where they can serve as they are, else a
// copy sampled from the document or from its reduced copy.
void serve(Engine& engine, const SampleRequest& request, Serving serving, ServedArea& served) {
  EngineDocument& document = engine.document;
  clear(served);
  served.rect = request.rect;
  served.loPlane = request.loPlane;
  served.hiPlane = request.hiPlane;
  served.rate = request.rate;
  const int count = request.hiPlane - request.loPlane + 1;
  if (isEmpty(request.rect) || count <= 0 || document.width <= 0 || document.height <= 0) return;
  const int32_t sampleBytes = documentSampleBytes(document);
  if (lendsDocumentRows(document, request)) {
    served.lent = true;
    served.rowBytes = documentRowBytes(document);
    // Points at the first requested pixel: with four planes of two bytes and left at 10, it starts
    // 80 bytes into the row.
    served.data = document.pixels.data() + size_t(request.rect.top) * size_t(served.rowBytes) +
                  size_t(request.rect.left) * size_t(documentPlanes(document)) * size_t(sampleBytes);
    return;
  }
  // Rows are packed without gaps: 30 columns of three one-byte planes take 90 bytes. The size
  // check in serveRequestedAreas has already bounded the whole copy, so a row fits an int32_t.
  served.rowBytes = (request.rect.right - request.rect.left) * count * sampleBytes;
  served.samples.resize(size_t(area(request.rect)) * size_t(count) * size_t(sampleBytes));
  served.data = served.samples.data();
  if (serving == Serving::input && sampleReducedCopy(engine, request, serving, served.data)) return;
  // Input comes here when no reduced copy could serve it. The fill in the other branch is needed
  // because samples may still hold bytes from an earlier request, which resize does not clear.
  if (serving == Serving::input || request.rate == 1)
    sampleDocument(document, request, served.data);
  else  // a reduced output never returns to the document
    std::fill(served.samples.begin(), served.samples.end(), uint8_t{0});
}

// Works as serve does, but the mask has one plane of one byte per pixel, so a lent row is simply
// the document's width.
void serveMask(Engine& engine, const SampleRequest& request, ServedArea& served) {
  EngineDocument& document = engine.document;
  clear(served);
  served.rect = request.rect;
  served.rate = request.rate;
  if (isEmpty(request.rect)) return;
  if (lendsMaskRows(document, request)) {
    served.lent = true;
    served.rowBytes = document.width;
    served.data = document.mask.data() + size_t(request.rect.top) * size_t(document.width) + size_t(request.rect.left);
    return;
  }
  served.rowBytes = request.rect.right - request.rect.left;
  served.samples.resize(size_t(area(request.rect)));
  served.data = served.samples.data();
  if (!sampleReducedCopy(engine, request, Serving::mask, served.data)) sampleMask(document, request, served.data);
}

// What serving the requests would copy, counting every plane.
double copiedBytes(const EngineDocument& document, const Requests& requests) {
  const double sampleBytes = documentSampleBytes(document);
  // An empty plane range counts as zero planes; 5 to 3 would otherwise give -1 and lower the
  // total.
  auto bytes = [&](const SampleRequest& request) {
    return area(request.rect) * std::max(request.hiPlane - request.loPlane + 1, 0) * sampleBytes;
  };
  return (lendsDocumentRows(document, requests.in) ? 0 : bytes(requests.in)) +
         (lendsDocumentRows(document, requests.out) ? 0 : bytes(requests.out)) +
         (lendsMaskRows(document, requests.mask) ? 0 : area(requests.mask.rect));
}

}  // namespace

// Uses the same gathered requests as serving does, so a mask rectangle on a document without a
// mask does not count.
bool areasRequested(const Engine& engine) {
  const Requests requests = requestedAreas(engine);
  return !isEmpty(requests.in.rect) || !isEmpty(requests.out.rect) || !isEmpty(requests.mask.rect);
}

void commitOutput(Engine& engine) {
  EngineInternals& internals = *engine.internals;
  if (!internals.outputPending) return;
  // Cleared first, so each served output is written back at most once however often this is
  // called.
  internals.outputPending = false;
  EngineDocument& document = engine.document;
  const ServedArea& out = internals.output;
  if (!out.data || out.rate != 1) return;
  // Padding outside the document is dropped: an output from -8 to 72 over a document 64 wide
  // writes columns 0 to 64. The observer is told this clipped rectangle.
  const PiRect32 inside{std::max(out.rect.top, 0), std::max(out.rect.left, 0),
                        std::min(out.rect.bottom, document.height), std::min(out.rect.right, document.width)};
  if (isEmpty(inside)) return;
  const auto told = [&] {
    if (engine.controls.outputObserver) engine.controls.outputObserver(inside);
  };
  // The plug-in wrote straight into the document's rows, so only the observer remains to be told.
  if (out.lent) return told();
  const size_t sampleBytes = size_t(documentSampleBytes(document));
  const size_t pixelBytes = size_t(documentPlanes(document)) * sampleBytes;
  const size_t servedPixelBytes = size_t(out.hiPlane - out.loPlane + 1) * sampleBytes;
  for (int64_t y = inside.top; y < inside.bottom; ++y) {
    // Skips the rows and columns of the served area that lie above or left of the document.
    const uint8_t* from = out.data + size_t(y - out.rect.top) * size_t(out.rowBytes) +
                          size_t(inside.left - out.rect.left) * servedPixelBytes;
    uint8_t* to = document.pixels.data() + size_t(y) * size_t(documentRowBytes(document)) +
                  size_t(inside.left) * pixelBytes + size_t(out.loPlane) * sampleBytes;
    // Equal sizes mean that every plane was served, so a whole row is copied at once.
    if (servedPixelBytes == pixelBytes) {
      std::memcpy(to, from, size_t(inside.right - inside.left) * pixelBytes);
      continue;
    }
    // Only the served planes are overwritten. With planes 1 and 2 of four, each step copies two
    // samples and moves the target on by four, leaving planes 0 and 3 as they were.
    for (int64_t x = inside.left; x < inside.right; ++x, from += servedPixelBytes, to += pixelBytes)
      std::memcpy(to, from, servedPixelBytes);
  }
  told();
}

PiResult serveRequestedAreas(Engine& engine) {
  // The last output must reach the document before anything else: the new areas are sampled from
  // it, and serving them reuses the memory that holds those writes. Coming before the checks, it
  // also keeps the writes when the new request is refused.
  commitOutput(engine);
  EngineInternals& internals = *engine.internals;
  FilterRecord& record = engine.record;
  const Requests requests = requestedAreas(engine);
  EngineDocument& document = engine.document;
  if (!servable(document, requests.in) || !servable(document, requests.out) || !servable(document, requests.mask))
    return kPiBadParameters;
  if (engine.controls.noSamplingSupport && (reduced(requests.in) || reduced(requests.mask))) return kPiBadParameters;
  if (copiedBytes(document, requests) > kLargestServedBytes) return kPiOutOfMemory;

  // Until all three are served, a failure (memory running out) must leave nothing to read.
  record.inData = record.outData = record.maskData = nullptr;
  // What the plug-in writes at rate 1 changes what every reduction holds.
  if (!isEmpty(requests.out.rect) && requests.out.rate == 1) dropReducedCopies(engine);
  // When input and output are both lent, they point into the same rows, so what the plug-in writes
  // shows at once in its input.
  serve(engine, requests.in, Serving::input, internals.input);
  // The output starts as what the document holds now, written blocks included: a block asked
  // for again, or a rectangle the filter leaves behind unwritten, must not lose what it has.
  serve(engine, requests.out, Serving::output, internals.output);
  serveMask(engine, requests.mask, internals.mask);
  // Set only once all three areas are served, so a failure on the way leaves no half-served output
  // to be written back.
  internals.outputPending = true;

  // These pointers hold until the next serving, which clears or refills the areas behind them.
  record.inData = internals.input.data;
  record.inRowBytes = internals.input.rowBytes;
  record.outData = internals.output.data;
  record.outRowBytes = internals.output.rowBytes;
  record.maskData = internals.mask.data;
  record.maskRowBytes = internals.mask.rowBytes;
  return kPiNoError;
}

PiResult advanceStateService() {
  Engine& engine = *activeEngine();
  ++engine.counters.advanceStateCalls;
  // A forced result ends the call before serving, so the previous output also stays pending.
  if (engine.controls.advanceStateResult != kPiNoError) return engine.controls.advanceStateResult;
  return serveRequestedAreas(engine);
}

}  // namespace corvantix::hosts
