#pragma once

#include <cstdint>

namespace corvantix {

// The filter's entry point behind the exported symbol: dispatches one host call.
void pluginMain(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* resultSlot);

}  // namespace corvantix
