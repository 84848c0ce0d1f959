// What one PSD export is made of: its size and depth, and the keywords that describe the sun.
#pragma once

#include <cstdint>

#include "image/PixelTypes.h"
#include "settings/PictureMetadata.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

struct PsdExportSettings {
  int32_t layerCount;
  int32_t width, height;
  int32_t bytesPerChannel;  // 1, 2 or 4
  int32_t firstLayerNumber;
};

// One layer the size of the filter area; the host's bits per channel (8, 16, 32) choose the
// sample size, anything else is written as 8 bits.
PsdExportSettings psdExportSettingsFor(int32_t width, int32_t height, int32_t hostBitsPerChannel);

// The Render target buffer's pixel type for the sample size.
PixelType psdPixelType(const PsdExportSettings& exportSettings);

// "HDR" and "high dynamic range" for 32-bit files, "eclipse", "vortices", "monopoles" as the
// sun has them, then the glue mode's name unless it is "normal".
KeywordList psdKeywords(const SettingsRecord& settings, const PsdExportSettings& exportSettings);

}  // namespace corvantix
