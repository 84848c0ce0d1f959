// The defaults a plug-in file records, kept in the user's cache folder so that the next run of
// the same file need not run the filter to learn them. The file is known by its path and by
// what changes when it is replaced or written: device, inode, size, modification and change
// times. Kept only where the cache folder is the user's own (as the plug-in's temporary folder).
#pragma once

#include <string>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// True and the defaults when the cache holds them for this very file.
bool cachedDefaults(const std::string& pluginPath, Descriptor& defaults);

// Keeps them for the file; quietly nothing where the cache folder cannot be trusted or written.
void keepDefaults(const std::string& pluginPath, const Descriptor& defaults);

}  // namespace corvantix::hosts
