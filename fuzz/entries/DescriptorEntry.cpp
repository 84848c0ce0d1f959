/*
 * Runs the plug-in on a small document with a descriptor decoded from the input, then checks how
 * it treated the host. The engine outlives the single input, so document, play state and
 * descriptor are all set again before the run.
 */
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/entries/DescriptorBytes.h"
#include "fuzz/entries/FuzzTargets.h"
#include "resources/ScriptingParameterTable.h"

namespace corvantix::hosts {

namespace {

constexpr const char* kName = "descriptor";

// One engine for the whole process, as an editor keeps its plug-in loaded for a session.
Engine& sharedEngine() {
  static std::unique_ptr<Engine> engine = [] {
    const char* path = std::getenv("CORVANTIX_PLUGIN");
    std::string error;
    // The environment variable wins over the path compiled in.
    std::unique_ptr<Engine> opened = openEngine(path ? path : CORVANTIX_FUZZ_PLUGIN, error);
    if (!opened) fuzzFailure(kName, ("cannot open the plug-in: " + error).c_str());
    return opened;
  }();
  return *engine;
}

}  // namespace

void fuzzDescriptor(FuzzInput input) {
  const FuzzDescriptorRun run = decodeDescriptorRun(input);
  Engine& engine = sharedEngine();
  engine.document = makeDocument(16, 12, run.imageMode);
  engine.controls.playInfo = run.playInfo;
  setEngineDescriptor(engine, run.values);
  // The counter goes on across inputs, so only its change during this run counts.
  const int32_t unknownUsesBefore = engine.counters.unknownHandleUses;

  const PiResult result = engineRun(engine, false);

  fuzzCheck(engine.counters.unknownHandleUses == unknownUsesBefore, kName,
            "the plug-in used a handle the host never gave it");
  // The plug-in may refuse a descriptor; the checks below apply only to runs that end without an
  // error.
  if (result == kPiNoError) {
    const std::optional<Descriptor> recorded = engineDescriptor(engine);
    fuzzCheck(recorded && recorded->size() == kScriptingParameters.size(), kName,
              "a finished run did not record every parameter");
    fuzzCheck(engine.counters.liveBuffers == 0, kName, "a finished run kept host buffers");
  }
}

}  // namespace corvantix::hosts
