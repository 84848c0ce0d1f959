/*
 * Stops at the first sign of a display: a named Qt platform or an answering Wayland server settles
 * the question before DISPLAY is read and an X server is tried.
 */
#include "hosts/cli/DisplayCheck.h"

#include <cstdlib>

#include "platform/display/DisplayReach.h"

namespace corvantix::hosts {

namespace {

const char* environment(const char* name) {
  // A variable set to nothing counts as unset.
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

std::string missingDisplay() {
  if (environment("QT_QPA_PLATFORM") || display::waylandAnswers()) return {};
  const char* display = environment("DISPLAY");
  if (!display) return "DISPLAY is not set";
  if (!display::xServerAnswers()) return std::string("no X server answers at DISPLAY=") + display;
  return {};
}

}  // namespace corvantix::hosts
