// The plug-in, loaded for the rest of the program's life.
#pragma once

#include <string>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// Opens the plug-in and keeps it loaded until the program ends, as an editor keeps a plug-in
// for its session, so the probe run and the real run share one load. Null and a message when
// it cannot be opened.
Engine* openPluginForSession(const std::string& path, std::string& error);

// recordDefaults, as the activity an out-of-memory report names.
bool recordSessionDefaults(Engine& engine, Descriptor& defaults, std::string& error);

}  // namespace corvantix::hosts
