/*
 * Turns a pixel's distance from the centre into ring light: the halo reads a ramp, the bow
 * interpolates a colour table, and both scale the position by the ring's span in 64 bits so that
 * the product cannot overflow.
 */
#include "render/HaloBow.h"

#include <algorithm>

#include "render/RenderHelpers.h"
#include "render/Saturate.h"

namespace corvantix {

Light haloLight(const RenderTables& tables, const RenderFrame& frame, int32_t n) {
  const int64_t position = quotient((static_cast<int64_t>(frame.rhalo) - n) * 32768, frame.haloSpan);
  Light light;
  for (int c = 0; c < kChannels; ++c) {
    light.channel[c] = rampLookup(tables.haloRamp[c], static_cast<int32_t>(position)) >> 7;
  }
  return light;
}

Light bowLight(const RenderTables& tables, const RenderFrame& frame, int32_t n) {
  const int64_t position = quotient((static_cast<int64_t>(n) - frame.rbow) * 800, frame.bowSpan);
  const int64_t index = position >> 2;
  // At the last entry there is no next one to read, so it stands in for its own neighbour.
  const int64_t next = std::min<int64_t>(index + 1, kBowColourEntries - 1);
  // The position counts quarter entries: 6 gives entry 1 and fraction 2, so entry 2 weighs 2 and
  // entry 1 weighs 1.
  const int64_t fraction = position & 3;
  Light light;
  // The weights sum to 3, not 4: three quarters of a linear interpolation scaled by 4.
  for (int c = 0; c < kChannels; ++c) {
    const int16_t* colour = tables.bowColour[c];
    light.channel[c] = ((colour[next] * fraction + colour[index] * (3 - fraction)) * 129) >> 1;
  }
  return light;
}

}  // namespace corvantix
