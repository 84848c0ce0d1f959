/*
 * Checks an animation's settings, names its frame layers and works out the values of each frame
 * between two keyframes.
 */
#include "hosts/gimp/AnimationFrames.h"

#include <cmath>

#include "hosts/parameters/KeyframeMotion.h"

namespace corvantix::hosts {

std::string animationProblem(int32_t frames, double framesPerSecond) {
  if (frames < 2 || frames > kMostFrames)
    return "an animation takes from 2 to " + std::to_string(kMostFrames) + " frames, not " + std::to_string(frames);
  // The finite test catches NaN, which would pass both comparisons.
  if (!std::isfinite(framesPerSecond) || framesPerSecond <= 0 || framesPerSecond > kFastestRate)
    return "an animation's rate is above 0 and up to " + std::to_string(int(kFastestRate)) + " frames a second, not " +
           std::to_string(framesPerSecond);
  return {};
}

std::string frameLayerName(int32_t number, double framesPerSecond, bool transparency) {
  // 12 frames a second give 1000 / 12 = 83.3, so 83 ms.
  const long delay = std::lround(1000.0 / framesPerSecond);
  return "Frame " + std::to_string(number) + " (" + std::to_string(delay) + "ms)" + (transparency ? " (replace)" : "");
}

Descriptor frameValues(const ParameterCatalog& catalog, const AnimationSettings& settings, int32_t index) {
  // Counted from 0, 12 frames put the end on frame 11; at least 2 frames keep the two keyframes
  // apart.
  const std::vector<Keyframe> keyframes = {{settings.start, 0}, {settings.end, settings.frames - 1}};
  return valuesAtFrame(catalog, keyframes, index, Easing::linear);
}

}  // namespace corvantix::hosts
