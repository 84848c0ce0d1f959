// "Corvantix Animation...": frames from a start to an end keyframe, each the active layer's
// picture with the sun, as new layers above it named for GIMP's animation playback.
#pragma once

#include <libgimp/gimp.h>

#include <vector>

#include "hosts/gimp/FilterBridge.h"
#include "hosts/gimp/ProcedureArguments.h"

namespace corvantix::hosts {

// The leading three, then the start's and the end's assignments, the count and the rate.
std::vector<ProcedureArgument> animationArguments();

BridgeOutcome runAnimationProcedure(const GimpParam* arguments, int count);

}  // namespace corvantix::hosts
