// GIMP's own small dialog for an animation's count of frames and rate, before the filter's dialog
// picks the end.
#pragma once

#include "hosts/gimp/AnimationFrames.h"

namespace corvantix::hosts {

// Starts from the settings' count and rate; false when the user cancelled.
bool askFramesAndRate(AnimationSettings& settings);

}  // namespace corvantix::hosts
