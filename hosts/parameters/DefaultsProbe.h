// What the filter records when left to its defaults: the keys, the value types and the
// default values of its parameters.
#pragma once

#include <string>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// Runs the filter once over a one-pixel picture with an empty descriptor (which gives the
// defaults) and takes the descriptor it records at Finish; empty when it records none. The run
// keeps its cache in a folder of its own, so the user's cached last settings stay as they are.
// The answer is kept for the plug-in file (DefaultsCache.h) and taken from there while the file
// is unchanged. False and a message when the run fails.
bool recordDefaults(Engine& engine, Descriptor& defaults, std::string& error);

}  // namespace corvantix::hosts
