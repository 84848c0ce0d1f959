/*
 * Answers from the kept defaults when they match the plug-in file; otherwise makes one run without
 * a dialog and keeps its result, so a failed run leaves nothing behind for the next one to find.
 */
#include "hosts/parameters/DefaultsProbe.h"

#include "hosts/parameters/DefaultsCache.h"
#include "hosts/parameters/ThrowawayCache.h"

namespace corvantix::hosts {

namespace {

bool runForDefaults(Engine& engine, Descriptor& defaults, std::string& error) {
  ThrowawayCache cache;
  // Without its own folder the run must not start: the filter would write over the user's cached
  // last settings.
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
  // A run that records nothing still succeeds: the empty descriptor is handed back and kept like a
  // filled one.
  defaults = engineDescriptor(engine).value_or(Descriptor{});
  clearEngineDescriptor(engine);
  return true;
}

}  // namespace

bool recordDefaults(Engine& engine, Descriptor& defaults, std::string& error) {
  if (cachedDefaults(engine.plugin.path, defaults)) return true;
  if (!runForDefaults(engine, defaults, error)) return false;
  // Kept in the user's own cache folder, once the run's throwaway one is gone.
  keepDefaults(engine.plugin.path, defaults);
  return true;
}

}  // namespace corvantix::hosts
