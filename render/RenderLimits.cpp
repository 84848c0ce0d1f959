#include "render/RenderLimits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <variant>

#include "render/Saturate.h"
#include "settings/ParameterTable.h"

namespace corvantix {

namespace {

struct SettingLimit {
  int32_t SettingsRecord::*field;
  int32_t low, high;
};

// The preview zoom is a divisor of every scale; it is a run field, not a parameter.
constexpr SettingLimit kZoomLimit{&SettingsRecord::previewZoom, 1, std::numeric_limits<int32_t>::max()};

constexpr std::size_t kLimitedParameters = [] {
  std::size_t count = 0;
  for (const SettingsParameter& parameter : kSettingsParameters) count += parameter.renderLimit.has_value();
  return count;
}();

// The parameters' render limits, then the zoom's.
constexpr auto kLimits = [] {
  std::array<SettingLimit, kLimitedParameters + 1> limits{};
  std::size_t next = 0;
  for (const SettingsParameter& parameter : kSettingsParameters)
    if (parameter.renderLimit)
      limits[next++] = {std::get<int32_t SettingsRecord::*>(parameter.field), parameter.renderLimit->low,
                        parameter.renderLimit->high};
  limits[next] = kZoomLimit;
  return limits;
}();

}  // namespace

SettingsRecord limitRenderSettings(const SettingsRecord& settings) {
  SettingsRecord limited = settings;
  for (const SettingLimit& limit : kLimits) {
    limited.*limit.field = static_cast<int32_t>(clampTo(limited.*limit.field, limit.low, limit.high));
  }
  return limited;
}

}  // namespace corvantix
