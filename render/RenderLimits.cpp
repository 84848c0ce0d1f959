#include "render/RenderLimits.h"

#include <cstdint>
#include <limits>

#include "render/Saturate.h"

namespace corvantix {

namespace {

struct SettingLimit {
  int32_t SettingsRecord::*field;
  int32_t low, high;
};

// Slider values are allowed ten times the dialog range either way; counts and divisors keep
// the ranges their formulas need. sunSmear and sunDetail stay within the dialog's maximum
// because they set the length of the smear walk and its stride: past a detail of 100 the
// stride shrinks to one unit while the swirl push does not, and one pixel takes millions of steps.
constexpr int32_t kSliderLimit = 1000;
constexpr SettingLimit kLimits[] = {
    {&SettingsRecord::previewZoom, 1, std::numeric_limits<int32_t>::max()},
    {&SettingsRecord::spikeCount, 0, 255},
    {&SettingsRecord::flareCount, 0, 100},
    {&SettingsRecord::sunSwirlCount, 0, 100},
    {&SettingsRecord::sunSmear, -100, 100},
    {&SettingsRecord::spikeWidth, 0, kSliderLimit},
    {&SettingsRecord::spikeRadius, 0, kSliderLimit},
    {&SettingsRecord::spikeBrightness, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::sunRadius, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::sunColdHot, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::sunSwirlSize, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::sunDetail, -kSliderLimit, 100},
    {&SettingsRecord::spikeGamma, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::haloRadius, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::haloBrightness, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::bowRadius, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::bowWidth, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::bowBrightness, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::bowSmear, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::flareRadius, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::flareWidth, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::masterBrightness, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::flareDetail, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::flareBrightness, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::spikeDiffraction, -kSliderLimit, kSliderLimit},
    {&SettingsRecord::spikeDetail, -kSliderLimit, kSliderLimit},
};

}  // namespace

SettingsRecord limitRenderSettings(const SettingsRecord& settings) {
  SettingsRecord limited = settings;
  for (const SettingLimit& limit : kLimits) {
    limited.*limit.field = static_cast<int32_t>(clampTo(limited.*limit.field, limit.low, limit.high));
  }
  return limited;
}

}  // namespace corvantix
