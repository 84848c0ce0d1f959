// The plug-in library's one exported symbol.
#include "host/PluginMain.h"

// C linkage and default visibility let a host look the entry point up by its plain name.
extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* hostRecord,
                                                                  intptr_t* dataSlot, int16_t* resultSlot) {
  corvantix::pluginMain(selector, hostRecord, dataSlot, resultSlot);
}
