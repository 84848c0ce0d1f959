#pragma once

#include <optional>
#include <string>

namespace corvantix::ui::qt {

// The Qt platform to start with ("xcb", "offscreen", or the QT_QPA_PLATFORM entry that
// answered), found by reaching the display for real; nothing when no display answers or
// its platform plug-in is missing, so that Qt is never started only to abort. An X server that
// answered keeps the probe's connection until releaseProbeConnection.
std::optional<std::string> reachablePlatform();
void releaseProbeConnection();

}  // namespace corvantix::ui::qt
