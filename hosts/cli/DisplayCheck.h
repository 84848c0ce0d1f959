// Whether a dialog can reach a screen, asked by the host before it asks the filter for one.
#pragma once

#include <string>

namespace corvantix::hosts {

// Empty when a display may answer; otherwise why there is none ("DISPLAY is not set"). A
// Qt platform named in QT_QPA_PLATFORM, such as offscreen, is left to the plug-in to try.
// An X server that answers keeps this program's connection until it ends: a fresh server
// whose only client leaves resets itself and would refuse the dialog's own connection.
std::string missingDisplay();

}  // namespace corvantix::hosts
