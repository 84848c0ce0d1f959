#include "host/PluginMain.h"

#include <dlfcn.h>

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

}  // namespace

void pluginMain(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* resultSlot) {
  writeDebugText(">>> PluginMain 64bit\n");
  if (!hostRecord || !resultSlot || (selector != kPiSelectorAbout && !dataSlot)) return;
  *resultSlot = kPiNoError;
  refreshCallContext(selector, hostRecord, dataSlot, resultSlot);
  switch (selector) {
    case kPiSelectorAbout: runAbout(); return;
    case kPiSelectorParameters: runParameters(); break;
    case kPiSelectorPrepare: runPrepare(); break;
    case kPiSelectorStart: runStart(); break;
    case kPiSelectorContinue: runContinue(); break;
    case kPiSelectorFinish: runFinish(); break;
    default: break;
  }
  unlockHandles();
}

}  // namespace corvantix
