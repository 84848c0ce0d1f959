#pragma once

namespace corvantix {

// The system debug output: silent unless CORVANTIX_DEBUG is set, then standard error.
void writeDebugText(const char* text);

}  // namespace corvantix
