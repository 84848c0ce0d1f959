// Requests at a reduced rate are served from a copy of the document reduced once, as an editor
// serves its previews from the reductions it keeps for display: averaging the document afresh
// for every block of a preview took longer than rendering the preview. A copy lives for one
// call of the plug-in at most, and goes as soon as an output at rate 1 may change the document.
#include "hosts/engine/DocumentSampling.h"
#include "hosts/engine/EngineInternals.h"

namespace corvantix::hosts {

namespace {
constexpr double kLargestReducedCopyBytes = double(int64_t(256) << 20);
}

const EngineDocument* reducedCopy(Engine& engine, int32_t rate) {
  auto& copies = engine.internals->reducedCopies;
  if (const auto found = copies.find(rate); found != copies.end()) return &found->second;
  const EngineDocument& document = engine.document;
  const double pixels = double(reducedSize(document.width, rate)) * double(reducedSize(document.height, rate));
  const double pixelBytes = double(documentPlanes(document) * documentSampleBytes(document)) + 1.0;
  if (pixels * pixelBytes > kLargestReducedCopyBytes) return nullptr;
  return &copies.emplace(rate, reducedDocument(document, rate)).first->second;
}

void dropReducedCopies(Engine& engine) { engine.internals->reducedCopies.clear(); }

}  // namespace corvantix::hosts
