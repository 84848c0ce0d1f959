#include "host/SourceProxy.h"

#include <cstdlib>
#include <cstring>

#include "host/CallContext.h"
#include "host/HostImageAccess.h"
#include "host/HostPixels.h"
#include "host/RunState.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

namespace {

uint8_t toProxySample(const uint8_t* at, DepthClass depth) {
  switch (depth) {
    case DepthClass::eightBit: return *at;
    case DepthClass::sixteenBit: {
      uint16_t v;
      std::memcpy(&v, at, sizeof v);
      const int32_t scaled = (10 * int32_t(v)) / 1285;  // 32768 gives 255
      return uint8_t(scaled > 255 ? 255 : scaled);
    }
    case DepthClass::floatingPoint: {
      float v;
      std::memcpy(&v, at, sizeof v);
      if (!(v > 0.0f)) return 0;
      return v >= 1.0f ? 255 : uint8_t(v * 255.0f);
    }
  }
  return 0;
}

}  // namespace

void copySourceProxy() {
  FilterRecord& record = *filterRecord();
  RenderRun& run = callContext.runState->render;
  std::free(run.proxyPixels);
  run.proxyPixels = nullptr;
  run.proxyPlanes = record.planes;
  run.proxyTotalSize = int32_t(run.proxyPlanes) * run.proxyPlaneSize;
  if (run.proxyTotalSize > 0) run.proxyPixels = static_cast<uint8_t*>(std::malloc(std::size_t(run.proxyTotalSize)));
  if (!run.proxyPixels || currentResult() != kPiNoError) return;

  const SettingsRecord& settings = *callContext.settings;
  // The rectangle the preview render asks for, so that a pan shows the region it rendered.
  requestArea(run.previewBounds, {settings.previewZoom, settings.panX, settings.panY});
  // All planes in one request: a host lends its own rows for them, where one plane at a time
  // makes it copy each.
  if (!advanceHost() || !record.inData) return;
  const DepthClass depth = hostDepthClass();
  const std::size_t sampleBytes = depthSampleBytes(depth);
  const std::size_t pixelBytes = sampleBytes * std::size_t(record.inHiPlane - record.inLoPlane + 1);
  for (int16_t plane = 0; plane < run.proxyPlanes; ++plane) {
    uint8_t* target = run.proxyPixels + std::size_t(plane) * std::size_t(run.proxyPlaneSize);
    for (int32_t y = 0; y < run.proxyHeight; ++y) {
      const uint8_t* at = static_cast<const uint8_t*>(record.inData) + std::ptrdiff_t(y) * record.inRowBytes +
                          std::size_t(plane) * sampleBytes;
      for (int32_t x = 0; x < run.proxyWidth; ++x, at += pixelBytes) *target++ = toProxySample(at, depth);
    }
  }
}

}  // namespace corvantix
