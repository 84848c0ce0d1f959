// Ctrl-C during a filter run: the first one asks the filter to cancel, a second one ends the
// program at once.
#pragma once

namespace corvantix::hosts {

void catchInterruption();
bool interruptionRequested();

}  // namespace corvantix::hosts
