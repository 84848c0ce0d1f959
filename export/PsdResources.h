// The image resources section: "8BIM" blocks describing print, resolution, metadata and layers.
#pragma once

#include <cstdint>
#include <vector>

#include "export/PsdExportSettings.h"
#include "export/PsdOutput.h"
#include "settings/PictureMetadata.h"

namespace corvantix {

struct PsdResource {
  uint16_t id;
  std::vector<uint8_t> data;
};

struct PsdMetadata {
  KeywordList keywords;
  CalendarDate date;
  const uint8_t* colourProfile;  // the host's, or null
  int32_t colourProfileSize;
};

// The blocks in file order: 1001, 1005, 1011, 1016, 1035, 1039 (with a profile), 1028, 1058,
// 1069 and 1072 (32-bit files), 1024, 1026.
std::vector<PsdResource> psdImageResources(const PsdExportSettings& exportSettings, const PsdMetadata& metadata);

// The section after its length field, odd blocks padded.
uint32_t measureImageResources(const std::vector<PsdResource>& resources);
void putImageResources(PsdOutput& out, const std::vector<PsdResource>& resources);

}  // namespace corvantix
