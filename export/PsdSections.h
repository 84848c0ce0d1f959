// The small sections of a PSD file: the header and the colour mode data.
#pragma once

#include <cstdint>

#include "export/PsdExportSettings.h"
#include "export/PsdOutput.h"

namespace corvantix {

constexpr uint32_t kPsdHeaderSize = 26;

void putPsdHeader(PsdOutput& out, const PsdExportSettings& exportSettings);

// The colour mode data: its length field alone, 0.
void putColourModeData(PsdOutput& out);

}  // namespace corvantix
