// The small sections of a PSD file: the header and the colour mode data.
#pragma once

#include <cstdint>

#include "export/PsdExportSettings.h"
#include "export/PsdOutput.h"

namespace corvantix {

constexpr uint32_t kPsdHeaderSize = 26;

void putPsdHeader(PsdOutput& out, const PsdExportSettings& exportSettings);

// The bytes after the length field: 74 for 32-bit files, none otherwise.
uint32_t measureColourModeData(const PsdExportSettings& exportSettings);
void putColourModeData(PsdOutput& out, const PsdExportSettings& exportSettings);

}  // namespace corvantix
