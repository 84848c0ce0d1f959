#include "host/PluginMain.h"

#include <dlfcn.h>

#include <new>

#include "host/CallContext.h"
#include "host/FilterPhases.h"
#include "host/RunStateLifecycle.h"
#include "platform/DebugText.h"

namespace corvantix {

namespace {

void* thisModule() {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(&pluginMain), &info) ? info.dli_fbase : nullptr;
}

void refreshCallContext(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* resultSlot) {
  callContext.hostRecord = hostRecord;
  callContext.dataSlot = dataSlot;
  callContext.resultSlot = resultSlot;
  callContext.moduleInstance = thisModule();
  callContext.basicSuite = selector == kPiSelectorAbout ? static_cast<PiAboutRecord*>(hostRecord)->sSPBasic
                                                        : static_cast<FilterRecord*>(hostRecord)->sSPBasic;
}

void runPhase(int16_t selector) {
  switch (selector) {
    case kPiSelectorAbout: runAbout(); break;
    case kPiSelectorParameters: runParameters(); break;
    case kPiSelectorPrepare: runPrepare(); break;
    case kPiSelectorStart: runStart(); break;
    case kPiSelectorContinue: runContinue(); break;
    case kPiSelectorFinish: runFinish(); break;
    default: break;
  }
}

// A plug-in must never take its host down, so nothing thrown leaves a phase. A phase cut short
// gives the run's memory back at once: the host calls no Finish after a failed Start, and a
// later Finish or a new run then finds nothing held.
void runGuarded(int16_t selector) noexcept {
  try {
    runPhase(selector);
    return;
  } catch (const std::bad_alloc&) {
    setResult(kPiOutOfMemory);
  } catch (...) {
    setResult(kPiUnexpectedFailure);
  }
  if (selector != kPiSelectorAbout) abandonRun();
}

}  // namespace

void pluginMain(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* resultSlot) {
  writeDebugText(">>> PluginMain 64bit\n");
  if (!hostRecord || !resultSlot || (selector != kPiSelectorAbout && !dataSlot)) return;
  *resultSlot = kPiNoError;
  refreshCallContext(selector, hostRecord, dataSlot, resultSlot);
  runGuarded(selector);
  if (selector != kPiSelectorAbout) unlockHandles();
}

}  // namespace corvantix
