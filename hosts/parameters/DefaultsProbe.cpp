#include "hosts/parameters/DefaultsProbe.h"

#include "hosts/parameters/ThrowawayCache.h"

namespace corvantix::hosts {

bool recordDefaults(Engine& engine, Descriptor& defaults, std::string& error) {
  ThrowawayCache cache;
  if (!cache.ready()) {
    error = cache.failure();
    return false;
  }
  engine.document = makeDocument(1, 1, kPiModeRgb);
  engine.controls.playInfo = kPiPlayDontDisplay;
  setEngineDescriptor(engine, {});
  const PiResult result = engineRun(engine, false);
  if (result != kPiNoError) {
    error = engine.plugin.path + ": the filter " +
            (engine.refusal.empty() ? "failed with code " + std::to_string(result) : "was refused: " + engine.refusal) +
            " while recording its defaults";
    return false;
  }
  defaults = engineDescriptor(engine).value_or(Descriptor{});
  clearEngineDescriptor(engine);
  return true;
}

}  // namespace corvantix::hosts
