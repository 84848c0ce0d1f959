#include "host/PluginMain.h"

void pluginMain(int16_t, void*, intptr_t*, int16_t* resultSlot) {
  if (resultSlot) *resultSlot = 0;
}
