// Keyframes on the frames: each as the command line gives it, with an optional "@FRAME" after
// it, else spread evenly between its neighbours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvantix::hosts {

struct KeyframeSpec {
  std::string source;  // the file or the assignments
  int32_t frame = -1;  // -1: spread evenly between its neighbours
};

// "warm.r4u@12" is warm.r4u at frame 12; a trailing "@" and digits is always a frame number.
KeyframeSpec parseKeyframeSpec(const std::string& text);

// Frames for the keyframes that name none: the first at 0, the last at frames - 1, the rest
// evenly between the ones that do. False and a message when they are not in increasing order
// or lie outside the frames.
bool placeKeyframes(std::vector<KeyframeSpec>& specs, int32_t frames, std::string& error);

}  // namespace corvantix::hosts
