// The merged image data: the layer flattened over the transparency grid (8 and 16 bits) or
// copied as it is (32 bits).
#pragma once

#include <cstdint>

#include "export/PsdExportSettings.h"
#include "export/PsdOutput.h"
#include "image/ImageBuffer.h"

namespace corvantix {

// The compression code and every plane: four for 8 and 32 bits, five for 16 bits.
uint32_t measureMergedImage(const PsdExportSettings& exportSettings);

void putMergedImage(PsdOutput& out, const PsdExportSettings& exportSettings, const ImageBuffer& buffer);

}  // namespace corvantix
