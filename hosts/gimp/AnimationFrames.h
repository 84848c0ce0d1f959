// What an animation run makes: its keyframes, how many frames at what rate, and the names GIMP's
// animation playback reads a frame's delay from.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

struct AnimationSettings {
  Descriptor start, end;
  int32_t frames = 12;
  double framesPerSecond = 12;
};

inline constexpr int32_t kMostFrames = 1000;
inline constexpr double kFastestRate = 1000;

// Empty when the count and the rate make an animation, else what is wrong with them.
std::string animationProblem(int32_t frames, double framesPerSecond);

// "Frame 1 (83ms)", numbered from 1. A frame that has transparency replaces the one before in
// playback rather than being laid over it.
std::string frameLayerName(int32_t number, double framesPerSecond, bool transparency);

// The values of frame `index` (from 0): the start's on the first, the end's on the last, moving
// between them as `corvantix animate` moves them.
Descriptor frameValues(const ParameterCatalog& catalog, const AnimationSettings& settings, int32_t index);

}  // namespace corvantix::hosts
