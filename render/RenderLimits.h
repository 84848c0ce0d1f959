#pragma once

#include "settings/SettingsRecord.h"

namespace corvantix {

// Settings reach the renderer unchecked (any 32-bit value from scripting or files). The renderer
// works on a copy limited field by field so that its arithmetic stays defined and every render
// finishes in bounded time; within the dialog ranges nothing changes.
SettingsRecord limitRenderSettings(const SettingsRecord& settings);

// Images up to this many pixels on a side render exactly; radii and the sun centre are capped
// so that quarter-pixel distances and their squares stay within 64-bit arithmetic.
constexpr int32_t kMaxRadiusPixels = 1 << 24;
constexpr int32_t kMaxCentreOffset = 1 << 26;
constexpr int32_t kMaxPixelOffset = 1 << 27;
constexpr int32_t kMaxRenderWidth = 1 << 24;

}  // namespace corvantix
