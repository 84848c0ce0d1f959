/*
 * Builds the image resources as a list of IDs with their data, then measures and writes that list.
 * The list is made first because the section starts with its total length, which depends on
 * optional blocks and on data of varying size. Both measureImageResources and putImageResources
 * must be given the same finished list and agree on 12 bytes of head per block plus data padded to
 * an even size.
 */
#include "export/PsdResources.h"

#include <cstring>

#include "settings/MakerInfo.h"

namespace corvantix {

namespace {

// The 16-bit underlying type lets the IDs go into PsdResource's braces without a narrowing
// conversion. The order in the file comes from psdImageResources, not from here.
enum PsdResourceId : uint16_t {
  kPrintRecord = 1001,
  kResolution = 1005,
  kPrintFlags = 1011,
  kTransferFunctions = 1016,
  kWebAddress = 1035,
  kColourProfile = 1039,
  kIptc = 1028,
  kExif = 1058,
  kLayerState = 1024,
  kLayerGroups = 1026,
  kLayerSelectionIds = 1069,
  kLayerGroupsEnabled = 1072,
};

constexpr uint8_t kPrintRecordData[120] = {
    0x00, 0x28, 0x00, 0x00, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x02, 0xE7, 0x02, 0x52, 0xFF, 0xF7,
    0xFF, 0xF7, 0x03, 0x0F, 0x02, 0x5B, 0x20, 0x02, 0x05, 0x28, 0x03, 0xFC, 0x00, 0x00, 0x00, 0x00, 0x01, 0x68,
    0x01, 0x68, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x83, 0x0B, 0x9A, 0x01, 0x74, 0x00, 0x32, 0x0B, 0x9A, 0x48, 0xA8,
    0x00, 0x4B, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x27, 0x0F, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x64, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x20, 0xB1, 0x04, 0x00,
    0x12, 0x00, 0x03, 0x00, 0x45, 0x00, 0x00, 0x00, 0x36, 0x44, 0x61, 0x20,
};

// 72 dpi both ways as 16.16 fixed point, pixels per inch, shown in inches.
constexpr uint8_t kResolutionData[16] = {0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                         0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01};

constexpr uint8_t kPrintFlagsData[9] = {0, 0, 0, 0, 0, 0, 0, 0, 1};

constexpr uint8_t kLayerSelectionIdsData[6] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x0C};

// Four identical records: 0, eleven times 0xFFFF, 1000, 0.
std::vector<uint8_t> transferFunctions() {
  // One record is 2 + 22 + 4 = 28 bytes, so the four make 112.
  std::vector<uint8_t> record = {0x00, 0x00};
  for (int i = 0; i < 11; ++i) record.insert(record.end(), {0xFF, 0xFF});
  record.insert(record.end(), {0x03, 0xE8, 0x00, 0x00});
  std::vector<uint8_t> data;
  for (int i = 0; i < 4; ++i) data.insert(data.end(), record.begin(), record.end());
  return data;
}

// N is deduced from the array, so the copied size follows the table when its length changes.
template <std::size_t N>
std::vector<uint8_t> bytesOf(const uint8_t (&data)[N]) {
  return std::vector<uint8_t>(data, data + N);
}

uint32_t paddedSize(std::size_t size) { return uint32_t(size + size % 2); }

}  // namespace

std::vector<PsdResource> psdImageResources(const PsdExportSettings& exportSettings, const PsdMetadata& metadata) {
  const auto layers = std::size_t(exportSettings.layerCount);
  std::vector<PsdResource> resources;
  resources.push_back({kPrintRecord, bytesOf(kPrintRecordData)});
  resources.push_back({kResolution, bytesOf(kResolutionData)});
  resources.push_back({kPrintFlags, bytesOf(kPrintFlagsData)});
  resources.push_back({kTransferFunctions, transferFunctions()});
  // strlen leaves the terminating zero out of the block.
  resources.push_back({kWebAddress, std::vector<uint8_t>(kMakerWebsite, kMakerWebsite + std::strlen(kMakerWebsite))});
  // A missing or empty profile drops the whole block instead of writing one without data. The
  // bytes are copied, so the host's pointer is needed only during this call.
  if (metadata.colourProfile && metadata.colourProfileSize > 0)
    resources.push_back(
        {kColourProfile, std::vector<uint8_t>(metadata.colourProfile,
                                              metadata.colourProfile + std::size_t(metadata.colourProfileSize))});
  resources.push_back({kIptc, iptcDataSets(metadata.keywords, metadata.date)});
  resources.push_back({kExif, exifTiffBlock()});
  if (exportSettings.bytesPerChannel == 4) {
    resources.push_back({kLayerSelectionIds, bytesOf(kLayerSelectionIdsData)});
    // Parentheses matter here: they ask for one byte of value 1 per layer, where braces would list
    // two elements.
    resources.push_back({kLayerGroupsEnabled, std::vector<uint8_t>(layers, 1)});
  }
  const auto layerCount = uint16_t(exportSettings.layerCount);
  // The data is raw bytes, so the number is split by hand, high byte first: 300 becomes 0x01,
  // 0x2C.
  resources.push_back({kLayerState, {uint8_t(layerCount >> 8), uint8_t(layerCount)}});
  resources.push_back({kLayerGroups, std::vector<uint8_t>(2 * layers, 0)});
  return resources;
}

uint32_t measureImageResources(const std::vector<PsdResource>& resources) {
  uint32_t size = 0;
  // The 12 bytes are signature (4), ID (2), empty name (2) and size (4). The 9 bytes of the print
  // flags therefore take 12 + 10 = 22.
  for (const PsdResource& resource : resources) size += 12 + paddedSize(resource.data.size());
  return size;
}

void putImageResources(PsdOutput& out, const std::vector<PsdResource>& resources) {
  putPsd32(out, measureImageResources(resources));
  for (const PsdResource& resource : resources) {
    putPsdBytes(out, "8BIM", 4);
    putPsd16(out, resource.id);
    putPsd16(out, 0);  // empty name
    // The unpadded size is stored; the pad byte written after odd data counts only in the
    // section's length.
    putPsd32(out, uint32_t(resource.data.size()));
    putPsdBytes(out, resource.data.data(), resource.data.size());
    if (resource.data.size() % 2 != 0) putPsd8(out, 0);
  }
  flushPsdOutput(out);
}

}  // namespace corvantix
