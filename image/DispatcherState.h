#pragma once

#include <cstdint>

#include "image/TaskLayout.h"

namespace corvantix {

// The dispatcher's process-wide state. Only the calling thread touches it.
struct DispatcherState {
  int32_t tasksTotal, tasksStarted, tasksCompleted, threadCount;
  bool running;
  bool cancelled;            // a host cancel was seen; cleared by resetDispatcher
  int32_t lastProgressTime;  // whole seconds of the job clock at the last report
  int32_t processorCount;    // recorded at filter start; negative: ask the system
  TaskLayout layout;
};

extern DispatcherState dispatcher;

}  // namespace corvantix
