#include "host/CallContext.h"
#include "host/FilterPhases.h"
#include "host/RunState.h"
#include "host/RunStateLifecycle.h"
#include "platform/ModalDialog.h"

namespace corvantix {

void runAbout() {
  static bool aboutOpen = false;
  if (aboutOpen) return;
  aboutOpen = true;
  runModalDialog("ABOUTBOX");
  aboutOpen = false;
}

void runParameters() {
  ensureHandles();
  if (currentResult() != kPiNoError || !callContext.runState) return;
  callContext.runState->showDialog = 1;
  callContext.runState->firstStart = 1;
}

void runContinue() { clearHostRects(); }

}  // namespace corvantix
