/*
 * Ends a run: with both handles locked, writes the scripting parameters, then releases the run's
 * memory.
 */
#include "host/CallContext.h"
#include "host/FilterPhases.h"
#include "host/RunStateLifecycle.h"
#include "host/ScriptingParameters.h"

namespace corvantix {

void runFinish() {
  lockHandles();
  if (currentResult() != kPiNoError) return;
  writeScriptingParameters();
  releaseRunState();
}

}  // namespace corvantix
