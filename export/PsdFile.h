// A layered PSD file written in one pass: header, colour mode data, image resources, the layer
// (rendered into the Render target buffer on the way) and the flattened copy.
#pragma once

#include <cstdint>

#include "export/PsdExportSettings.h"
#include "export/PsdLayers.h"
#include "platform/Files.h"
#include "settings/PictureMetadata.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

constexpr int kPsdFileNotOpened = 99;
constexpr int kPsdBufferNotCreated = -99;
constexpr int kPsdNotWritten = 98;  // a write, the cut or the close failed (a full disk)

// What the file describes besides its size: the sun (for the keywords), the host's colour
// profile, the day it was made, and who paints the layer.
struct PsdSources {
  const SettingsRecord* settings;
  const uint8_t* colourProfile;  // or null
  int32_t colourProfileSize;
  CalendarDate date;
  PsdLayerSource layers;
};

// Writes from the file's start and cuts it at the new end, then closes it. Returns 0,
// kPsdBufferNotCreated (the file closed with nothing written) when the buffer cannot be made,
// or kPsdNotWritten when any write, the cut or the close failed: the file is then incomplete.
int writePsdFile(FileHandle file, const PsdExportSettings& exportSettings, const PsdSources& sources);

// The whole file's size, from the sections' measuring forms.
uint64_t measurePsdFile(const PsdExportSettings& exportSettings, const PsdSources& sources);

}  // namespace corvantix
