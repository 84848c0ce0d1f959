#include "hosts/cli/PresetValues.h"

#include <filesystem>
#include <fstream>
#include <variant>

#include "image/ImageBuffer.h"
#include "image/SaturatingCast.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsFile.h"
#include "settings/ThumbnailImage.h"

namespace corvantix::hosts {

namespace {

using SettingsField = std::variant<uint16_t SettingsRecord::*, int32_t SettingsRecord::*, float SettingsRecord::*>;

struct PresetField {
  PiKey key;
  SettingsField field;
};

// Where each scripting parameter lives in the settings record.
const PresetField kPresetFields[] = {
    {piKey("0001"), &SettingsRecord::sunRed},           {piKey("0002"), &SettingsRecord::sunGreen},
    {piKey("0003"), &SettingsRecord::sunBlue},          {piKey("0004"), &SettingsRecord::flareRed},
    {piKey("0005"), &SettingsRecord::flareGreen},       {piKey("0006"), &SettingsRecord::flareBlue},
    {piKey("0007"), &SettingsRecord::haloRed},          {piKey("0008"), &SettingsRecord::haloGreen},
    {piKey("0009"), &SettingsRecord::haloBlue},         {piKey("0010"), &SettingsRecord::spikeBrightness},
    {piKey("0011"), &SettingsRecord::spikeWidth},       {piKey("0012"), &SettingsRecord::spikeRadius},
    {piKey("0013"), &SettingsRecord::spikeCount},       {piKey("0014"), &SettingsRecord::sunRadius},
    {piKey("0015"), &SettingsRecord::sunColdHot},       {piKey("0016"), &SettingsRecord::sunSmear},
    {piKey("0017"), &SettingsRecord::sunSwirlSize},     {piKey("0018"), &SettingsRecord::sunSwirlCount},
    {piKey("0019"), &SettingsRecord::sunDetail},        {piKey("0020"), &SettingsRecord::spikeGamma},
    {piKey("0021"), &SettingsRecord::vortices},         {piKey("0022"), &SettingsRecord::monopoles},
    {piKey("0023"), &SettingsRecord::haloRadius},       {piKey("0024"), &SettingsRecord::haloBrightness},
    {piKey("0025"), &SettingsRecord::bowRadius},        {piKey("0026"), &SettingsRecord::bowWidth},
    {piKey("0027"), &SettingsRecord::bowBrightness},    {piKey("0028"), &SettingsRecord::flareWidth},
    {piKey("0029"), &SettingsRecord::flareCount},       {piKey("0030"), &SettingsRecord::spikeRed},
    {piKey("0031"), &SettingsRecord::spikeGreen},       {piKey("0032"), &SettingsRecord::spikeBlue},
    {piKey("0033"), &SettingsRecord::bowSmear},         {piKey("0034"), &SettingsRecord::flareRadius},
    {piKey("suky"), &SettingsRecord::sunType},          {piKey("sgky"), &SettingsRecord::glue},
    {piKey("0037"), &SettingsRecord::masterBrightness}, {piKey("0038"), &SettingsRecord::flareDetail},
    {piKey("0039"), &SettingsRecord::flipBow},          {piKey("0040"), &SettingsRecord::spikeDiffraction},
    {piKey("0041"), &SettingsRecord::spikeDetail},      {piKey("0042"), &SettingsRecord::flareX},
    {piKey("0043"), &SettingsRecord::flareY},           {piKey("0045"), &SettingsRecord::spikeX},
    {piKey("0046"), &SettingsRecord::spikeY},           {piKey("0048"), &SettingsRecord::randomSeed},
    {piKey("0049"), &SettingsRecord::flareBrightness},  {piKey("0050"), &SettingsRecord::xCenter},
    {piKey("0051"), &SettingsRecord::yCenter},
};

const SettingsField* fieldFor(PiKey key) {
  for (const PresetField& entry : kPresetFields)
    if (entry.key == key) return &entry.field;
  return nullptr;
}

// Colours are kept as the 8-bit value shifted left by 8; every other field as it is.
double fieldValue(const SettingsRecord& settings, const SettingsField& field) {
  if (const auto* colour = std::get_if<uint16_t SettingsRecord::*>(&field)) return settings.**colour >> 8;
  if (const auto* integer = std::get_if<int32_t SettingsRecord::*>(&field)) return settings.**integer;
  return settings.*std::get<float SettingsRecord::*>(field);
}

// The plug-in reads any bytes as settings, keeping what a file lacks; a user naming a preset
// wants to hear when it is none. Every settings file starts with its format version (1 to 40)
// and holds at least the 36 values every version has.
constexpr uint32_t kNewestSettingsVersion = 40;
constexpr std::uintmax_t kSmallestSettingsFile = 36 * 4;

std::string settingsFileFault(const std::string& path) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(path, failure)) return "not a settings file";
  std::ifstream in(path, std::ios::binary);
  unsigned char bytes[4] = {};
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return "not a settings file: it is empty or cut short";
  const uint32_t version = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  if (version < 1 || version > kNewestSettingsVersion)
    return "not a settings file (it starts with " + std::to_string(version) +
           " where a format version 1 to 40 belongs)";
  if (std::filesystem::file_size(path, failure) < kSmallestSettingsFile) return "not a settings file: it is cut short";
  return {};
}

}  // namespace

bool readPreset(const std::string& path, SettingsRecord& settings, ThumbnailPixels* thumbnail, bool& hasThumbnail,
                std::string& error) {
  hasThumbnail = false;
  std::error_code failure;
  if (!std::filesystem::exists(path, failure)) {
    error = path + ": cannot read the settings file: it does not exist";
    return false;
  }
  if (const std::string fault = settingsFileFault(path); !fault.empty()) {
    error = path + ": " + fault;
    return false;
  }
  ImageBuffer buffer;
  initImageBuffer(buffer);
  if (thumbnail && !createImageBuffer(buffer, kThumbnailSide, kThumbnailSide, kPixelRGBA8)) {
    error = path + ": not enough memory for the thumbnail";
    return false;
  }
  settings = SettingsRecord{};
  loadDefaults(settings);
  int32_t width = 0, height = 0;
  bool loaded = false;
  const int status = readSettingsFile(path.c_str(), LinkPolicy::follow, kReadSettingsValues, settings,
                                      {thumbnail ? &buffer : nullptr, &width, &height}, &loaded);
  if (status == kSettingsFileNotOpened) error = path + ": cannot read the settings file";
  if (status == 0 && thumbnail && loaded) hasThumbnail = thumbnailPixelsOf(buffer, *thumbnail);
  releaseImageBuffer(buffer);
  return status == 0;
}

bool putPresetValues(const SettingsRecord& settings, const ParameterCatalog& catalog, Descriptor& descriptor,
                     std::string& error) {
  for (const CatalogParameter& parameter : catalog.parameters) {
    const SettingsField* field = fieldFor(parameter.key);
    if (!field) continue;
    const double value = fieldValue(settings, *field);
    switch (parameter.valueType) {
      case kPiTypeInteger:
        putDescriptorValue(descriptor, descriptorInteger(parameter.key, saturatingTruncate(value)));
        break;
      case kPiTypeBoolean: putDescriptorValue(descriptor, descriptorBoolean(parameter.key, value != 0)); break;
      case kPiTypeFloat: putDescriptorValue(descriptor, descriptorFloat(parameter.key, value)); break;
      case kPiTypeEnumerated: {
        const auto& enumerators = parameter.enumeration->enumerators;
        if (value < 1 || value > double(enumerators.size())) {
          error = describeParameter(parameter) + " holds " + std::to_string(saturatingTruncate(value)) +
                  ", which is not one of its " + std::to_string(enumerators.size()) + " values";
          return false;
        }
        putDescriptorValue(descriptor, descriptorEnumerated(parameter.key, parameter.terminologyType,
                                                            enumerators[size_t(value) - 1].code));
        break;
      }
    }
  }
  return true;
}

}  // namespace corvantix::hosts
