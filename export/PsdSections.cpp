/*
 * Writes the two sections that open a PSD file, the header first and the colour mode data right
 * after it. Both depend only on the export settings.
 */
#include "export/PsdSections.h"

namespace corvantix {

namespace {

constexpr uint16_t kRgbColourMode = 3;

// High dynamic range toning: tag "hdrt", version 3, 0.5, 2, "Default", fixed values, 16.0, 1, 1.0.
constexpr uint8_t kHdrToning[74] = {
    0x68, 0x64, 0x72, 0x74, 0x00, 0x00, 0x00, 0x03, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x44, 0x00, 0x65, 0x00, 0x66, 0x00, 0x61, 0x00, 0x75, 0x00, 0x6C, 0x00, 0x74, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x41, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00,
};

}  // namespace

// The fields add up to kPsdHeaderSize: 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26. Height goes before
// width.
void putPsdHeader(PsdOutput& out, const PsdExportSettings& exportSettings) {
  putPsdBytes(out, "8BPS", 4);
  putPsd16(out, 1);  // version
  putPsdZeros(out, 6);
  putPsd16(out, exportSettings.bytesPerChannel == 2 ? 4 : 3);  // channels before the further plane
  putPsd32(out, uint32_t(exportSettings.height));
  putPsd32(out, uint32_t(exportSettings.width));
  // The header holds bits, so 1, 2 and 4 bytes become 8, 16 and 32.
  putPsd16(out, uint16_t(8 * exportSettings.bytesPerChannel));
  putPsd16(out, kRgbColourMode);
}

uint32_t measureColourModeData(const PsdExportSettings& exportSettings) {
  return exportSettings.bytesPerChannel == 4 ? sizeof kHdrToning : 0;
}

void putColourModeData(PsdOutput& out, const PsdExportSettings& exportSettings) {
  // The length field is written for every depth; at 8 and 16 bits it is 0 and nothing follows it.
  putPsd32(out, measureColourModeData(exportSettings));
  if (exportSettings.bytesPerChannel == 4) putPsdBytes(out, kHdrToning, sizeof kHdrToning);
}

}  // namespace corvantix
