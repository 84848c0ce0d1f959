// advanceState: the document's pixels, lent to the plug-in rectangle by rectangle at the
// plug-in's sampling rate and padding (the rules are in Engine.h).
#include <algorithm>
#include <cstring>

#include "hosts/engine/EngineInternals.h"

namespace {

constexpr double kLargestServedBytes = double(int64_t(1) << 30);
constexpr int16_t kPaddingLargestValue = 255;

bool isEmpty(const PiRect32& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

PiRect32 widen(const PiRect16& rect) { return {rect.top, rect.left, rect.bottom, rect.right}; }

double area(const PiRect32& rect) {
  return isEmpty(rect) ? 0 : (double(rect.bottom) - rect.top) * (double(rect.right) - rect.left);
}

struct Request {
  PiRect32 rect{};
  int16_t loPlane = 0, hiPlane = -1;
  int32_t rate = 1;
  int16_t padding = kPiPaddingEdgeReplicate;
};

struct Requests {
  Request in, out, mask;
};

// A whole positive number of document samples per served sample; 0 when the rate is not one.
int32_t wholeRate(PiFixed rate) {
  if (rate == 0) return 1;
  return rate > 0 && rate % 65536 == 0 ? rate / 65536 : 0;
}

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
  requests.in.loPlane = std::max<int16_t>(record.inLoPlane, 0);
  requests.in.hiPlane = std::min(record.inHiPlane, lastPlane);
  requests.out.loPlane = std::max<int16_t>(record.outLoPlane, 0);
  requests.out.hiPlane = std::min(record.outHiPlane, lastPlane);
  requests.in.rate = requests.out.rate = wholeRate(record.inputRate);
  requests.mask.rate = wholeRate(record.maskRate);
  requests.in.padding = record.inputPadding;
  requests.out.padding = record.outputPadding;
  requests.mask.padding = record.maskPadding;
  if (!record.haveMask || engine.document.mask.empty()) requests.mask.rect = {};
  return requests;
}

int32_t reducedSize(int32_t size, int32_t rate) { return int32_t((int64_t(size) + rate - 1) / rate); }

bool insideReduced(const EngineDocument& document, const Request& request) {
  const PiRect32& rect = request.rect;
  return rect.top >= 0 && rect.left >= 0 && rect.bottom <= reducedSize(document.height, request.rate) &&
         rect.right <= reducedSize(document.width, request.rate);
}

bool paddingKnown(int16_t padding) {
  return padding == kPiPaddingEdgeReplicate || (padding >= 0 && padding <= kPaddingLargestValue);
}

// The request can be served: a whole rate, and a padding it understands where it reaches out.
bool servable(const EngineDocument& document, const Request& request) {
  if (isEmpty(request.rect)) return true;
  if (request.rate == 0) return false;
  return insideReduced(document, request) || paddingKnown(request.padding);
}

bool lendsDocumentRows(const EngineDocument& document, const Request& request) {
  return request.rate == 1 && request.loPlane == 0 && request.hiPlane == documentPlanes(document) - 1 &&
         insideReduced(document, request);
}

// A sample type's sum, mean and padding value, on the document's own scale.
template <class Sample>
struct SampleRules {
  using Sum = uint64_t;
  static Sample mean(Sum sum, uint64_t count) { return Sample((sum + count / 2) / count); }
  static Sample padding(int16_t value, double full) { return Sample((value * full + 127.5) / 255.0); }
};
template <>
struct SampleRules<float> {
  using Sum = double;
  static float mean(Sum sum, uint64_t count) { return float(sum / double(count)); }
  static float padding(int16_t value, double) { return float(value / 255.0); }
};

// The block of document positions behind one served position, clipped to the document.
struct Span {
  int64_t first, last;  // inclusive
};

Span sourceSpan(int64_t served, int32_t rate, int32_t size, int16_t padding) {
  const int64_t reduced = reducedSize(size, rate);
  if (padding == kPiPaddingEdgeReplicate) served = std::clamp<int64_t>(served, 0, reduced - 1);
  if (served < 0 || served >= reduced) return {0, -1};
  return {served * rate, std::min<int64_t>(served * rate + rate, size) - 1};
}

// Fills `to` with the request's samples: block means of the document's planes, interleaved.
template <class Sample>
void sampleInto(const uint8_t* pixels, int32_t width, int32_t height, int planes, int lastPlane, double full,
                const Request& request, uint8_t* to) {
  using Rules = SampleRules<Sample>;
  const PiRect32& rect = request.rect;
  const Sample pad = request.padding >= 0 ? Rules::padding(request.padding, full) : Sample(0);
  const size_t rowBytes = size_t(width) * size_t(planes) * sizeof(Sample);
  for (int64_t y = rect.top; y < rect.bottom; ++y) {
    const Span rows = sourceSpan(y, request.rate, height, request.padding);
    for (int64_t x = rect.left; x < rect.right; ++x) {
      const Span columns = sourceSpan(x, request.rate, width, request.padding);
      for (int plane = request.loPlane; plane <= request.hiPlane; ++plane, to += sizeof(Sample)) {
        Sample value = pad;
        if (rows.last >= rows.first && columns.last >= columns.first && plane <= lastPlane) {
          typename Rules::Sum sum = 0;
          for (int64_t sy = rows.first; sy <= rows.last; ++sy) {
            const uint8_t* row = pixels + size_t(sy) * rowBytes;
            for (int64_t sx = columns.first; sx <= columns.last; ++sx) {
              Sample sample;
              std::memcpy(&sample, row + (size_t(sx) * size_t(planes) + size_t(plane)) * sizeof(Sample), sizeof sample);
              sum += sample;
            }
          }
          value = Rules::mean(sum, uint64_t(rows.last - rows.first + 1) * uint64_t(columns.last - columns.first + 1));
        }
        std::memcpy(to, &value, sizeof value);
      }
    }
  }
}

// At rate 1 inside the document a served sample is the document's own: rows are copied.
void copyDocumentRows(const EngineDocument& document, const Request& request, uint8_t* to) {
  const size_t sampleBytes = size_t(documentSampleBytes(document));
  const size_t pixelBytes = size_t(documentPlanes(document)) * sampleBytes;
  const size_t servedBytes = size_t(request.hiPlane - request.loPlane + 1) * sampleBytes;
  const size_t columns = size_t(request.rect.right - request.rect.left);
  for (int64_t y = request.rect.top; y < request.rect.bottom; ++y) {
    const uint8_t* from = document.pixels.data() + size_t(y) * size_t(documentRowBytes(document)) +
                          size_t(request.rect.left) * pixelBytes + size_t(request.loPlane) * sampleBytes;
    if (servedBytes == pixelBytes) {
      std::memcpy(to, from, columns * pixelBytes);
      to += columns * pixelBytes;
      continue;
    }
    for (size_t x = 0; x < columns; ++x, from += pixelBytes, to += servedBytes) std::memcpy(to, from, servedBytes);
  }
}

void sampleDocument(const EngineDocument& document, const Request& request, uint8_t* to) {
  const int planes = documentPlanes(document);
  if (request.rate == 1 && request.loPlane >= 0 && request.hiPlane < planes && insideReduced(document, request))
    return copyDocumentRows(document, request, to);
  switch (document.depth) {
    case 16:
      sampleInto<uint16_t>(document.pixels.data(), document.width, document.height, planes, planes - 1, 32768,
                           request, to);
      break;
    case 32:
      sampleInto<float>(document.pixels.data(), document.width, document.height, planes, planes - 1, 1.0, request,
                        to);
      break;
    default:
      sampleInto<uint8_t>(document.pixels.data(), document.width, document.height, planes, planes - 1, 255, request,
                          to);
  }
}

void clear(ServedArea& served) {
  served = ServedArea{};
}

// Lends the request's planes: the document's rows where they can serve as they are, else a
// copy sampled from the document.
enum class Serving { input, output };

void serve(EngineDocument& document, const Request& request, Serving serving, ServedArea& served) {
  clear(served);
  served.rect = request.rect;
  served.loPlane = request.loPlane;
  served.hiPlane = request.hiPlane;
  served.rate = request.rate;
  const int count = request.hiPlane - request.loPlane + 1;
  if (isEmpty(request.rect) || count <= 0 || document.width <= 0 || document.height <= 0) return;
  const int32_t sampleBytes = documentSampleBytes(document);
  if (serving == Serving::input && lendsDocumentRows(document, request)) {
    served.rowBytes = documentRowBytes(document);
    served.data = document.pixels.data() + size_t(request.rect.top) * size_t(served.rowBytes) +
                  size_t(request.rect.left) * size_t(documentPlanes(document)) * size_t(sampleBytes);
    return;
  }
  served.rowBytes = (request.rect.right - request.rect.left) * count * sampleBytes;
  served.samples.resize(size_t(area(request.rect)) * size_t(count) * size_t(sampleBytes));
  served.data = served.samples.data();
  // A reduced output never returns to the document, so what it starts with matters to no one.
  if (serving == Serving::input || request.rate == 1) sampleDocument(document, request, served.data);
}

void serveMask(const EngineDocument& document, const Request& request, ServedArea& served) {
  clear(served);
  served.rect = request.rect;
  served.rate = request.rate;
  if (isEmpty(request.rect)) return;
  Request single = request;
  single.loPlane = single.hiPlane = 0;
  served.rowBytes = request.rect.right - request.rect.left;
  served.samples.resize(size_t(area(request.rect)));
  served.data = served.samples.data();
  sampleInto<uint8_t>(document.mask.data(), document.width, document.height, 1, 0, 255, single, served.data);
}


// What serving the requests would copy, counting every plane.
double copiedBytes(const EngineDocument& document, const Requests& requests) {
  const double sampleBytes = documentSampleBytes(document);
  auto bytes = [&](const Request& request) {
    return area(request.rect) * std::max(request.hiPlane - request.loPlane + 1, 0) * sampleBytes;
  };
  return (lendsDocumentRows(document, requests.in) ? 0 : bytes(requests.in)) + bytes(requests.out) +
         area(requests.mask.rect);
}

}  // namespace

bool areasRequested(const Engine& engine) {
  const Requests requests = requestedAreas(engine);
  return !isEmpty(requests.in.rect) || !isEmpty(requests.out.rect) || !isEmpty(requests.mask.rect);
}

void commitOutput(Engine& engine) {
  EngineInternals& internals = *engine.internals;
  if (!internals.outputPending) return;
  internals.outputPending = false;
  EngineDocument& document = engine.document;
  const ServedArea& out = internals.output;
  if (!out.data || out.rate != 1 || out.samples.empty()) return;
  const PiRect32 inside{std::max(out.rect.top, 0), std::max(out.rect.left, 0), std::min(out.rect.bottom, document.height),
                        std::min(out.rect.right, document.width)};
  if (isEmpty(inside)) return;
  const size_t sampleBytes = size_t(documentSampleBytes(document));
  const size_t pixelBytes = size_t(documentPlanes(document)) * sampleBytes;
  const size_t servedPixelBytes = size_t(out.hiPlane - out.loPlane + 1) * sampleBytes;
  for (int64_t y = inside.top; y < inside.bottom; ++y) {
    const uint8_t* from = out.data + size_t(y - out.rect.top) * size_t(out.rowBytes) +
                          size_t(inside.left - out.rect.left) * servedPixelBytes;
    uint8_t* to = document.pixels.data() + size_t(y) * size_t(documentRowBytes(document)) +
                  size_t(inside.left) * pixelBytes + size_t(out.loPlane) * sampleBytes;
    if (servedPixelBytes == pixelBytes) {
      std::memcpy(to, from, size_t(inside.right - inside.left) * pixelBytes);
      continue;
    }
    for (int64_t x = inside.left; x < inside.right; ++x, from += servedPixelBytes, to += pixelBytes)
      std::memcpy(to, from, servedPixelBytes);
  }
}

PiResult serveRequestedAreas(Engine& engine) {
  commitOutput(engine);
  EngineInternals& internals = *engine.internals;
  FilterRecord& record = engine.record;
  const Requests requests = requestedAreas(engine);
  EngineDocument& document = engine.document;
  if (!servable(document, requests.in) || !servable(document, requests.out) || !servable(document, requests.mask))
    return kPiBadParameters;
  if (copiedBytes(document, requests) > kLargestServedBytes) return kPiOutOfMemory;

  serve(document, requests.in, Serving::input, internals.input);
  // The output starts as what the document holds now, written blocks included: a block asked
  // for again, or a rectangle the filter leaves behind unwritten, must not lose what it has.
  serve(document, requests.out, Serving::output, internals.output);
  serveMask(document, requests.mask, internals.mask);
  internals.outputPending = true;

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
  if (engine.controls.advanceStateResult != kPiNoError) return engine.controls.advanceStateResult;
  return serveRequestedAreas(engine);
}
