#include "host/CallContext.h"
#include "host/FilterPhases.h"
#include "host/RunStateLifecycle.h"

void runFinish() {
  lockHandles();
  if (currentResult() != kPiNoError) return;
  releaseRunState();
}
