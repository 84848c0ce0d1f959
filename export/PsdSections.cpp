#include "export/PsdSections.h"

namespace corvantix {

namespace {

constexpr uint16_t kRgbColourMode = 3;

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

// Empty at every depth. GIMP 2.10 reads past no colour mode data of an RGB file, so the HDR
// toning block 32-bit files carried there made it read the rest of the file out of step.
void putColourModeData(PsdOutput& out) { putPsd32(out, 0); }

}  // namespace corvantix
