#include "render/Spikes.h"

#include <algorithm>
#include <cstdlib>

#include "render/Saturate.h"

Light spikeLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel) {
  const SpikeAxes& axes = tables.spikeAxes;
  const int64_t u = pixel.u, v = pixel.v;
  int64_t sum = 0;
  for (int32_t k = 0; k < frame.spikes; ++k) {
    const int64_t across = std::llabs(axes.crossU[k] * u + axes.crossV[k] * v);
    if (across > 300) continue;
    const int64_t profile = tables.spikeProfile[300 - across];
    const int64_t along = std::llabs(axes.alongU[k] * u - axes.alongV[k] * v);
    const int64_t reach = (32640 - along) >> 7;
    if (reach > 0) sum += (reach * profile) >> 8;
  }
  // Fringes sit at the same image distance at every zoom. Beyond the last entry the colour stays
  // constant, so the scale is capped where it passes the end for every n >= 1 (the product then
  // fits 64 bits); a negative detail factor stays at entry 0.
  constexpr int64_t kLastPosition = 4 * (kSpikeColourEntries - 1);
  const int64_t scale = std::min<int64_t>(int64_t{frame.previewZoom} * frame.detailFactor, 50 * (kLastPosition + 4));
  const int64_t position = clampTo((scale * pixel.n) / 50, 0, kLastPosition);
  const int64_t index = std::min<int64_t>(position >> 2, kSpikeColourEntries - 1);
  const int64_t next = std::min<int64_t>(index + 1, kSpikeColourEntries - 1);
  const int64_t fraction = position & 3;
  Light light;
  for (int c = 0; c < kChannels; ++c) {
    const int16_t* colour = tables.spikeColour[c];
    light.channel[c] = ((colour[next] * fraction + colour[index] * (3 - fraction)) * sum) >> 3;
  }
  return light;
}
