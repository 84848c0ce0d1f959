/*
 * Handles the short phases: showing the about box, readying the handles for Parameters, and
 * emptying the host's rectangles on Continue.
 */
#include "dialog/AboutBox.h"
#include "host/CallContext.h"
#include "host/FilterPhases.h"
#include "host/RunState.h"
#include "host/RunStateLifecycle.h"

namespace corvantix {

void runAbout() { dialog::showAboutBox(); }

void runParameters() {
  ensureHandles();
  if (currentResult() != kPiNoError || !callContext.runState) return;
  // Both flags live in the host-kept Data handle, so they outlast this call.
  callContext.runState->showDialog = 1;
  callContext.runState->firstStart = 1;
}

void runContinue() { clearHostRects(); }

}  // namespace corvantix
