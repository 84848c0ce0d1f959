#pragma once

#include <ostream>

#include "hosts/engine/PluginFile.h"

namespace corvantix::hosts {

// The commands that need only the plug-in's file. Each writes to `out` and returns an exit code.
int showAbout(const PluginFile& plugin, std::ostream& out);
int listParameters(const PluginFile& plugin, std::ostream& out);

}  // namespace corvantix::hosts
