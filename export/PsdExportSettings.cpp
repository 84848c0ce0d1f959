/*
 * Derives an export's fixed facts from the host and the settings: sample size, buffer type and
 * keywords. The byte count chosen first drives the other two, so the buffer and the file agree on
 * depth.
 */
#include "export/PsdExportSettings.h"

#include <string>

#include "render/GlueModes.h"

namespace corvantix {

PsdExportSettings psdExportSettingsFor(int32_t width, int32_t height, int32_t hostBitsPerChannel) {
  // 16 gives 2 and 32 gives 4; 8 and any unexpected depth give 1.
  const int32_t bytesPerChannel = hostBitsPerChannel == 16 ? 2 : hostBitsPerChannel == 32 ? 4 : 1;
  return PsdExportSettings{1, width, height, bytesPerChannel, 1};
}

PixelType psdPixelType(const PsdExportSettings& exportSettings) {
  switch (exportSettings.bytesPerChannel) {
    case 2: return kPixelRGBA16;
    case 4: return kPixelRGBAFloat;
    default: return kPixelRGBA8;
  }
}

KeywordList psdKeywords(const SettingsRecord& settings, const PsdExportSettings& exportSettings) {
  KeywordList keywords{};
  if (exportSettings.bytesPerChannel == 4) {
    addKeyword(keywords, "HDR");
    addKeyword(keywords, "high dynamic range");
  }
  if (settings.sunType == kSunEclipse) addKeyword(keywords, "eclipse");
  // Vortices and monopoles count only for a normal sun; an eclipse with nonzero values gets just
  // "eclipse".
  if (settings.sunType == kSunNormal) {
    if (settings.vortices != 0) addKeyword(keywords, "vortices");
    if (settings.monopoles != 0) addKeyword(keywords, "monopoles");
  }
  if (settings.glue != kGlueNormal) addKeyword(keywords, std::string(glueModeName(settings.glue)).c_str());
  return keywords;
}

}  // namespace corvantix
