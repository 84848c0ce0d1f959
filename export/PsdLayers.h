// The layer and mask information: the layer records, each layer's channel data (rendered
// layer by layer into the Render target buffer), and the depth's tagged blocks.
#pragma once

#include <cstdint>

#include "export/PsdExportSettings.h"
#include "export/PsdOutput.h"
#include "image/ImageBuffer.h"

namespace corvantix {

// Draws a layer's pixels into level 0 of the buffer, which has the export's size and type.
using PaintPsdLayer = void (*)(ImageBuffer& target, void* context);

struct PsdLayerSource {
  PaintPsdLayer paint;
  void* context;
  int32_t* completedLayers;  // counted up after each layer's channels; may be null
};

constexpr uint32_t kPsdLayerRecordSize = 114;

// Four channels of 2 + samples each, for one layer.
uint32_t measureChannelData(const PsdExportSettings& exportSettings);
// The layer information's length value: the bytes after its length field.
uint32_t measureLayerInfo(const PsdExportSettings& exportSettings);
// The section's length value: the bytes after its length field.
uint32_t measureLayerAndMaskSection(const PsdExportSettings& exportSettings);

void putLayerAndMaskSection(PsdOutput& out, const PsdExportSettings& exportSettings, ImageBuffer& buffer,
                            const PsdLayerSource& source);

}  // namespace corvantix
