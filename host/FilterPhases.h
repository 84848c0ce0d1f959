#pragma once

namespace corvantix {

// One handler per selector; each works on the call context.
void runAbout();
void runParameters();
void runPrepare();
void runStart();
void runContinue();
void runFinish();

}  // namespace corvantix
