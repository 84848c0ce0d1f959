#pragma once

#include <cstdint>

#include "pluginapi/FilterRecord.h"

namespace corvantix {

struct SettingsRecord;
struct RunState;

// The current host call, refreshed at the top of every PluginMain call; every subsystem reaches
// the host and the two host-kept blocks through it.
struct CallContext {
  void* hostRecord;  // FilterRecord, or PiAboutRecord during About
  intptr_t* dataSlot;
  int16_t* resultSlot;
  void* moduleInstance;
  void* basicSuite;
  SettingsRecord* settings;  // valid while the Parameters handle is locked
  RunState* runState;        // valid while the Data handle is locked
};

extern CallContext callContext;

inline FilterRecord* filterRecord() { return static_cast<FilterRecord*>(callContext.hostRecord); }

inline PiResult currentResult() { return *callContext.resultSlot; }
inline void setResult(PiResult result) { *callContext.resultSlot = result; }

}  // namespace corvantix
