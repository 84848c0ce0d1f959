// Keyframes' values from what the command line names: a settings file (.r4u), an action file
// (.json) or a list of NAME=VALUE assignments separated by ";".
#pragma once

#include <string>
#include <vector>

#include "hosts/cli/KeyframePlacement.h"
#include "hosts/parameters/KeyframeMotion.h"

namespace corvantix::hosts {

// Each keyframe over the one before it (the first over `start`, the filter's defaults), then
// `over` (assignments for every keyframe). Writes its messages to standard error and returns
// an exit code.
int loadKeyframes(const std::vector<KeyframeSpec>& specs, const ParameterCatalog& catalog, const Descriptor& start,
                  const std::vector<std::string>& over, std::vector<Keyframe>& keyframes);

}  // namespace corvantix::hosts
