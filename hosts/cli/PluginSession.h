// The plug-in, loaded for the rest of the program's life.
#pragma once

#include <string>

#include "hosts/engine/Engine.h"

// Opens the plug-in and keeps it loaded until the program ends, as an editor keeps a plug-in
// for its session: when a run returns, the plug-in's worker threads may still be on their way
// out of its code, so unloading it then could pull that code from under them. Null and a
// message when it cannot be opened.
Engine* openPluginForSession(const std::string& path, std::string& error);
