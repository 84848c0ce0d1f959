#pragma once

#include <ostream>

#include "hosts/engine/PluginFile.h"

namespace corvantix::hosts {

// The commands that need only the plug-in's file. Each writes to `out` and returns an exit code.
int showAbout(const PluginFile& plugin, std::ostream& out);
int listParameters(const PluginFile& plugin, std::ostream& out);
// The plug-in's About box through its About selector, the plug-in loaded for it.
int showAboutBox(const std::string& pluginPath);
// The build's version, then the plug-in's version from its property list and its path.
int showVersion(const std::string& pluginPath, std::ostream& out);

}  // namespace corvantix::hosts
