#include "hosts/engine/Engine.h"

#include <dlfcn.h>

#include <new>

#include "hosts/engine/EnableInfo.h"
#include "hosts/engine/EngineInternals.h"
#include "hosts/engine/ShieldedService.h"

namespace corvantix::hosts {

namespace {

constexpr int32_t kHostMaxSpace = 1 << 30;
constexpr int kInterfaceMajorVersion = 4;

// The casts do not check the range: this is called just when 16-bit coordinates are in use, where
// document sides are at most 30000 and int16_t reaches 32767.
PiRect16 narrow(const PiRect32& rect) {
  return {int16_t(rect.top), int16_t(rect.left), int16_t(rect.bottom), int16_t(rect.right)};
}

// The fields an editor owns: refreshed from the document and the controls before every call.
// What the plug-in writes (rectangles, planes, rates, paddings) stays as it left it.
void refreshRecord(Engine& engine, int16_t selector) {
  FilterRecord& record = engine.record;
  EngineInternals& internals = *engine.internals;
  const EngineDocument& document = engine.document;
  const EngineControls& controls = engine.controls;
  const PiRect32& floating = controls.floatingSelection;
  const bool floats = floating.bottom > floating.top && floating.right > floating.left;
  const PiRect32& area = controls.filterArea;
  const bool part = area.bottom > area.top && area.right > area.left;
  const PiRect32 filter = floats ? PiRect32{0, 0, floating.bottom - floating.top, floating.right - floating.left}
                          : part ? area
                                 : PiRect32{0, 0, document.height, document.width};
  const PiPoint32 origin = floats ? PiPoint32{floating.top, floating.left} : PiPoint32{0, 0};
  const bool big = engineUsesBigDocument(engine);

  record.abortProc = shielded<abortService>;
  record.progressProc = shielded<progressService>;
  record.planes = documentPlanes(document);
  record.imageMode = document.imageMode;
  record.depth = document.depth;
  record.filterCase = engineFilterCase(engine);
  record.inLayerPlanes = document.colourPlanes;
  record.haveMask = !document.mask.empty();
  record.samplingSupport = controls.noSamplingSupport ? kPiSamplingNone : kPiSamplingIntegral;
  record.hostSig = controls.hostSignature;
  record.platformData = controls.parentWindow;
  record.advanceState = controls.noAdvanceState ? nullptr : shielded<advanceStateService>;
  record.displayPixels = controls.noDisplayPixels ? nullptr : shielded<displayPixelsService>;
  record.colorServices = controls.colourPicker ? shielded<colourServicesService> : nullptr;
  record.handleProcs = &internals.handleProcs;
  record.bufferProcs = controls.noBufferProcs ? nullptr : &internals.bufferProcs;
  internals.descriptorParameters.playInfo = controls.playInfo;
  record.descriptorParameters = controls.noDescriptorProcs ? nullptr : &internals.descriptorParameters;
  record.bigDocumentData = &internals.bigDocument;
  record.iccProfileData = document.iccProfile.empty() ? nullptr : document.iccProfile.data();
  record.iccProfileSize = int32_t(document.iccProfile.size());

  PiBigDocument& bigDocument = internals.bigDocument;
  bigDocument.usesBigCoordinates = big ? 1 : 0;
  bigDocument.imageSize32 = {document.height, document.width};
  bigDocument.wholeSize32 = bigDocument.imageSize32;
  bigDocument.filterRect32 = filter;
  bigDocument.floatCoord32 = origin;
  if (big) {
    record.imageSize = {0, 0};
    record.filterRect = {0, 0, 0, 0};
    record.floatCoord = {0, 0};
  } else {
    record.imageSize = {int16_t(document.height), int16_t(document.width)};
    record.filterRect = narrow(filter);
    record.floatCoord = {int16_t(origin.v), int16_t(origin.h)};
  }
  record.wholeSize = record.imageSize;

  if (selector == kPiSelectorPrepare) {
    record.maxSpace = kHostMaxSpace;
    record.bufferSpace = 0;
  }
}

std::string modeRefusal(const PropertyList& properties, int16_t imageMode) {
  const std::string mode = "image mode " + std::to_string(imageMode);
  // Without enable expressions the flags decide, and the test admits modes 0 to 15, so modes 16
  // and 17 need an expression. With expressions the flags are not consulted.
  if (properties.enableInfo.empty()) {
    const bool supported = properties.hasSupportedModes && imageMode >= 0 && imageMode < 16 &&
                           (properties.supportedModes & supportedModeFlag(imageMode));
    return supported ? std::string() : mode + " is not among the supported modes";
  }
  // One expression that enables the mode is enough, yet the loop goes on: a later one that does
  // not parse still refuses the filter.
  bool anyEnabled = false;
  for (size_t i = 0; i < properties.enableInfo.size(); ++i) {
    bool enabled = false;
    std::string error;
    if (!evaluateEnableInfo(properties.enableInfo[i], imageMode, enabled, error))
      return "enable info " + std::to_string(i + 1) + " does not parse: " + error;
    anyEnabled = anyEnabled || enabled;
  }
  return anyEnabled ? std::string() : mode + " is disabled by the enable info";
}

}  // namespace

// Returned by reference so that callers can replace the pointer; each thread has its own slot,
// null at first.
Engine*& activeEngine() {
  thread_local Engine* engine = nullptr;
  return engine;
}

Engine::Engine() : internals(std::make_unique<EngineInternals>()) {
  installHandleServices(*internals);
  installDescriptorServices(*internals);
}

// Host memory goes first, while the library is still loaded. The slot is cleared just when it
// points here, so another engine made active since then keeps it.
Engine::~Engine() {
  releaseHostMemory(*this);
  if (internals->library) dlclose(internals->library);
  if (activeEngine() == this) activeEngine() = nullptr;
}

std::unique_ptr<Engine> openEngine(const std::string& pluginPath, std::string& error) {
  auto engine = std::make_unique<Engine>();
  if (!readPluginFile(pluginPath, engine->plugin, error)) return nullptr;
  const std::string& entryName = engine->plugin.properties.entryPoint;
  if (entryName.empty()) {
    error = pluginPath + ": the property list names no entry point for 64-bit x86";
    return nullptr;
  }
  // RTLD_NOW makes unresolved functions fail here rather than in the middle of a run, and
  // RTLD_LOCAL keeps the plug-in's symbols from resolving those of libraries loaded later. On a
  // failed return the engine's destructor closes what was opened.
  engine->internals->library = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!engine->internals->library) {
    error = pluginPath + ": cannot load (" + dlerror() + ")";
    return nullptr;
  }
  engine->internals->entry = reinterpret_cast<PiPluginMain>(dlsym(engine->internals->library, entryName.c_str()));
  if (!engine->internals->entry) {
    error = pluginPath + ": no entry point \"" + entryName + "\"";
    return nullptr;
  }
  activeEngine() = engine.get();
  return engine;
}

int16_t engineFilterCase(const Engine& engine) {
  // A forced case is returned as it is, even when the document does not match it.
  if (engine.controls.filterCase != 0) return engine.controls.filterCase;
  const PiRect32& floating = engine.controls.floatingSelection;
  if (floating.bottom > floating.top && floating.right > floating.left) return kPiCaseFloatingSelection;
  const bool selection = !engine.document.mask.empty();
  if (engine.document.transparency)
    return selection ? kPiCaseEditableTransparencyWithSelection : kPiCaseEditableTransparencyNoSelection;
  return selection ? kPiCaseFlatImageWithSelection : kPiCaseFlatImageNoSelection;
}

bool engineUsesBigDocument(const Engine& engine) {
  // A side of exactly 30000 still uses 16-bit rectangles; 30001 switches to 32-bit ones.
  return engine.controls.bigDocument || engine.document.width > kEngineLargest16BitSide ||
         engine.document.height > kEngineLargest16BitSide;
}

std::string checkPlugin(const PluginFile& plugin, const EngineDocument& document, int16_t filterCase) {
  const PropertyList& properties = plugin.properties;
  if (properties.kind != kPluginKindFilter) return "not a filter (kind " + keyText(properties.kind) + ")";
  if (!properties.hasVersion || properties.versionMajor != kInterfaceMajorVersion)
    return "interface version " + std::to_string(properties.versionMajor) + "." +
           std::to_string(properties.versionMinor) + " is not 4.x";
  if (properties.entryPoint.empty()) return "no entry point for 64-bit x86";
  if (std::string refusal = modeRefusal(properties, document.imageMode); !refusal.empty()) return refusal;
  // An empty list restricts nothing. Cases count from 1, so case 4 reads entry 3.
  if (!properties.filterCases.empty()) {
    if (filterCase < 1 || filterCase > kFilterCaseCount)
      return "filter case " + std::to_string(filterCase) + " unknown";
    const FilterCaseInfo& info = properties.filterCases[size_t(filterCase - 1)];
    if (info.inputHandling == kFilterCaseCannotFilter || info.outputHandling == kFilterCaseCannotFilter)
      return "the filter cannot run in filter case " + std::to_string(filterCase);
  }
  return {};
}

PiResult engineCall(Engine& engine, int16_t selector) {
  activeEngine() = &engine;
  dropReducedCopies(engine);  // the document may have changed between calls
  // Stands as success when the plug-in returns without writing a result.
  int16_t result = kPiNoError;
  // The call log is the host's own bookkeeping: the call goes out even when it cannot be kept.
  try {
    engine.selectorsCalled.push_back(selector);
  } catch (const std::bad_alloc&) {
    ++engine.counters.servicesOutOfMemory;
  }
  if (selector == kPiSelectorAbout) {
    engine.internals->entry(selector, &engine.aboutRecord, &engine.dataSlot, &result);
  } else {
    refreshRecord(engine, selector);
    engine.internals->entry(selector, &engine.record, &engine.dataSlot, &result);
    // Runs whatever the result, so the output of a failing call is committed too.
    commitOutput(engine);
  }
  engine.lastResult = result;
  return result;
}

namespace {

PiResult runPhases(Engine& engine, bool parametersWanted) {
  engine.refusal.clear();
  if (engine.controls.checkProperties) {
    engine.refusal = checkPlugin(engine.plugin, engine.document, engineFilterCase(engine));
    if (!engine.refusal.empty()) return kEngineRefused;
  }
  if (parametersWanted && engineCall(engine, kPiSelectorParameters) != kPiNoError) return engine.lastResult;
  if (engineCall(engine, kPiSelectorPrepare) != kPiNoError) return engine.lastResult;
  if (engineCall(engine, kPiSelectorStart) != kPiNoError) return engine.lastResult;
  // A plug-in that asks for areas twice sees Prepare, Start, Continue, Continue, Finish. The loop
  // ends when a call leaves no area requested; a failure while serving ends the run without
  // Finish.
  while (areasRequested(engine)) {
    if (const PiResult served = serveRequestedAreas(engine); served != kPiNoError) return served;
    if (engineCall(engine, kPiSelectorContinue) != kPiNoError) return engine.lastResult;
  }
  return engineCall(engine, kPiSelectorFinish);
}

}  // namespace

PiResult engineRun(Engine& engine, bool parametersWanted) {
  try {
    // The catch covers the host's own work around the calls, such as building the refusal text,
    // and turns a failed allocation into a result code.
    return runPhases(engine, parametersWanted);
  } catch (const std::bad_alloc&) {
    ++engine.counters.servicesOutOfMemory;
    return kPiOutOfMemory;
  }
}

}  // namespace corvantix::hosts
