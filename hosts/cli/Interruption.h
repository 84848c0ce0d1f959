// Ctrl-C, SIGTERM or SIGHUP during a filter run ask the filter to cancel; the run ends as soon
// as it can with nothing written. Every one is caught, so that a second one cannot end the
// program mid-write and leave a temporary file behind.
#pragma once

namespace corvantix::hosts {

void catchInterruption();
bool interruptionRequested();
// "Ctrl-C", "SIGTERM" or "SIGHUP": what asked for the first interruption.
const char* interruptionName();

}  // namespace corvantix::hosts
