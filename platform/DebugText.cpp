/*
 * The environment is consulted once, at the first call; later changes have no effect.
 */
#include "platform/DebugText.h"

#include <cstdio>
#include <cstdlib>

namespace corvantix {

void writeDebugText(const char* text) {
  static const bool enabled = std::getenv("CORVANTIX_DEBUG") != nullptr;
  if (enabled) std::fputs(text, stderr);
}

}  // namespace corvantix
