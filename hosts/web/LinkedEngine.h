// The host engine over the plug-in linked into this program, as the browser has no dlopen.
#pragma once

#include <memory>
#include <string>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// Reads the property list and terminology the plug-in carries, then points the engine at its
// entry point. Null and a message when a resource does not decode.
std::unique_ptr<Engine> openLinkedEngine(std::string& error);

}  // namespace corvantix::hosts
