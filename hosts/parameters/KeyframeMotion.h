// How the filter's parameters move between keyframes: numbers along a line (colours channel by
// channel), a direction pad's vector along the sphere, the sun's centre along a straight line or a
// smooth curve through the keyframes; choices and the random seed are held from the keyframe before.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

enum class Motion { held, linear, direction, centre };

enum class Easing { linear, in, out, inOut };

// Every parameter of the catalog, each keyframe at its own frame, in increasing order.
struct Keyframe {
  Descriptor values;
  int32_t frame = 0;
};

// From the parameter's value type; the settings table tells which numbers are a pad's component,
// the centre or the seed.
Motion motionOf(const CatalogParameter& parameter);

// 0 ... 1 onto 0 ... 1 as the easing shapes a segment between two keyframes.
double eased(Easing easing, double t);

// The values at a frame: a keyframe's own values on its frame, the first before it and the last
// after it.
Descriptor valuesAtFrame(const ParameterCatalog& catalog, const std::vector<Keyframe>& keyframes, int32_t frame,
                         Easing easing);

}  // namespace corvantix::hosts
