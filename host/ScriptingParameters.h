#pragma once

namespace corvantix {

// The settings as the host's scripting descriptor: read at Start, recorded at Finish.

// True when the host keeps descriptors we can use: not one of the hosts known to mishandle them,
// complete descriptor procedures, and a reader that opens on its current descriptor.
bool hostHasDescriptor();
// Replaces the settings by the descriptor's values over the defaults and takes the dialog flag
// from the host's play state.
void readScriptingParameters();
// Writes every parameter as the host's new descriptor.
void writeScriptingParameters();

}  // namespace corvantix
