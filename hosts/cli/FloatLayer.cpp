/*
 * Turns the opaque light of a float render into a layer by running the filter again for its
 * coverage. makeFloatLayer sets the light aside, runs over a new 16-bit document, lets takeOpacity
 * merge the two, then puts the light and the recorded settings back, even when the second run
 * fails.
 */
#include "hosts/cli/FloatLayer.h"

#include <algorithm>
#include <string>

namespace corvantix::hosts {

namespace {

constexpr double kHostScale = 32768;

void takeOpacity(EngineDocument& light, const EngineDocument& layer) {
  const int alphaPlane = documentPlanes(light) - 1;
  for (int32_t y = 0; y < light.height; ++y)
    for (int32_t x = 0; x < light.width; ++x) {
      // 16384 becomes an alpha of 0.5.
      const double alpha = std::min(readDocumentSample(layer, x, y, alphaPlane) / kHostScale, 1.0);
      writeDocumentSample(light, x, y, alphaPlane, alpha);
      if (alpha >= 1) continue;
      for (int plane = 0; plane < alphaPlane; ++plane) {
        const double glow = std::max(readDocumentSample(light, x, y, plane), 0.0);
        // Light of 0.2 at alpha 0.5 is stored as 0.4, and 0.6 would give 1.2 and is held at 1. An
        // alpha of zero gives black and avoids the division.
        writeDocumentSample(light, x, y, plane, alpha > 0 ? std::min(glow / alpha, 1.0) : 0.0);
      }
    }
}

}  // namespace

PiResult makeFloatLayer(Engine& engine, const ParameterCatalog& catalog) {
  EngineDocument light = std::move(engine.document);
  const std::optional<Descriptor> recorded = engineDescriptor(engine);
  Descriptor composite = recorded.value_or(catalog.defaults);
  std::string error;
  applyAssignment(catalog, "glue=composite", composite, error);

  engine.document = makeDocument(light.width, light.height, kPiModeRgb48, true);
  engine.document.mask = light.mask;
  setEngineDescriptor(engine, composite);
  const PiResult result = engineRun(engine, false);
  if (result == kPiNoError) takeOpacity(light, engine.document);
  engine.document = std::move(light);
  if (recorded) setEngineDescriptor(engine, *recorded);
  return result;
}

}  // namespace corvantix::hosts
