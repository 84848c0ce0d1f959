/*
 * Moves the filter's settings between a settings file, a SettingsRecord and a Descriptor. The
 * table kScriptingParameters links the two in memory: it gives for a key the record's field and
 * the conversion, and both directions look keys up there. Reading starts from the defaults and
 * lets the file's values replace them. Enumerated values are positions counted from 1 in the
 * record but codes in the descriptor, and colour channels sit in the high byte of 16-bit fields,
 * so the two directions must stay each other's inverse.
 */
#include "hosts/cli/PresetValues.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <variant>

#include "image/ImageBuffer.h"
#include "image/SaturatingCast.h"
#include "resources/ScriptingParameterTable.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsFile.h"
#include "settings/ThumbnailImage.h"

namespace corvantix::hosts {

namespace {

// The filter's own scripting parameter, which says where a key's value lives in the record.
const ScriptingParameter* scriptingParameter(PiKey key) {
  // Null for a key the table lacks; both callers then skip that parameter.
  for (const ScriptingParameter& parameter : kScriptingParameters)
    if (parameter.key == key) return &parameter;
  return nullptr;
}

// The value as the filter records it: a colour channel (the 16-bit fields) as its high byte,
// every other field as it is.
double recordedValue(const SettingsRecord& settings, const ScriptingParameter& parameter) {
  return std::visit(
      [&](auto member) -> double {
        const auto value = settings.*member;
        // The const matters: `value` is declared const auto, so a comparison with plain uint16_t
        // would never match and a colour would come out unshifted. 0xC800 gives 0xC8, or 200.
        if constexpr (std::is_same_v<decltype(value), const uint16_t>)
          return value >> 8;
        else
          return value;
      },
      parameter.field);
}

// Counts from 1, so 0 is free to mean that the code or the whole enumeration was not found.
// putPresetValues refuses a 0 on the way back.
int32_t enumerationPosition(const ScriptingParameter& parameter, PiKey code) {
  const ScriptingEnumeration* enumeration = scriptingEnumeration(parameter.terminologyType);
  for (size_t i = 0; enumeration && i < enumeration->enumerators.size(); ++i)
    if (enumeration->enumerators[i].code == code) return int32_t(i + 1);
  return 0;
}

// Stores only when the field's type is exactly T; otherwise the record keeps what it had, without
// a message. The casts in storeValue therefore choose which fields can be reached.
template <typename T>
void storeField(SettingsRecord& settings, const ScriptingParameter& parameter, T value) {
  if (const auto* member = std::get_if<T SettingsRecord::*>(&parameter.field)) settings.** member = value;
}

void storeValue(SettingsRecord& settings, const ScriptingParameter& parameter, const DescriptorValue& value) {
  const double number = value.type == kPiTypeFloat ? value.number : value.integer;
  switch (parameter.conversion) {
    // The inverse of recordedValue: 200 becomes 51200, and 51200 >> 8 is 200 again. Just the low
    // byte survives the cast, so 300 would come back as 44.
    case ScriptingConversion::colour: storeField(settings, parameter, uint16_t(uint32_t(value.integer) << 8)); break;
    case ScriptingConversion::asIs: storeField(settings, parameter, value.integer); break;
    case ScriptingConversion::flag: storeField(settings, parameter, int32_t(number != 0)); break;
    case ScriptingConversion::enumerated:
      storeField(settings, parameter, enumerationPosition(parameter, value.enumValue));
      break;
    case ScriptingConversion::floating: storeField(settings, parameter, float(number)); break;
  }
}

// The third coordinate of a unit vector: x 0.6 and y 0 give 0.8. For a point outside the unit
// circle the max gives 0, where the root of a negative number would be NaN.
float padZ(float x, float y) { return float(std::sqrt(std::max(0.0, 1.0 - double(x) * x - double(y) * y))); }

// The plug-in reads any bytes as settings, keeping what a file lacks; a user naming a preset
// wants to hear when it is none. Every settings file starts with its format version (1 to 40)
// and holds at least the 36 values every version has.
constexpr uint32_t kNewestSettingsVersion = 40;
// 144 bytes, at four bytes a value.
constexpr std::uintmax_t kSmallestSettingsFile = 36 * 4;

// Empty when the file looks like settings; otherwise the reason, to which readPreset adds the
// path.
std::string settingsFileFault(const std::string& path) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(path, failure)) return "not a settings file";
  std::ifstream in(path, std::ios::binary);
  unsigned char bytes[4] = {};
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return "not a settings file: it is empty or cut short";
  // The version is stored with its high byte first: 00 00 00 28 in hexadecimal is 40, the newest
  // accepted.
  const uint32_t version = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  if (version < 1 || version > kNewestSettingsVersion)
    return "not a settings file (it starts with " + std::to_string(int32_t(version)) +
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
  // The defaults go in before the file is read, so that a value the file lacks keeps its default.
  settings = SettingsRecord{};
  loadDefaults(settings);
  int32_t width = 0, height = 0;
  bool loaded = false, damaged = false;
  const int status = readSettingsFile(path.c_str(), LinkPolicy::follow, kReadSettingsValues, settings,
                                      {thumbnail ? &buffer : nullptr, &width, &height, &damaged}, &loaded);
  if (status == kSettingsFileNotOpened) error = path + ": cannot read the settings file";
  // Damage to the thumbnail fails the read only when the caller wants the thumbnail; the values
  // alone can still be had by passing null.
  if (status == 0 && thumbnail && damaged) {
    error = path + ": the thumbnail is damaged";
    releaseImageBuffer(buffer);
    return false;
  }
  if (status == 0 && thumbnail && loaded) hasThumbnail = thumbnailPixelsOf(buffer, *thumbnail);
  releaseImageBuffer(buffer);
  return status == 0;
}

// On false the descriptor may already hold the parameters before the faulty one, so the caller
// must not use it.
bool putPresetValues(const SettingsRecord& settings, const ParameterCatalog& catalog, Descriptor& descriptor,
                     std::string& error) {
  for (const CatalogParameter& parameter : catalog.parameters) {
    const ScriptingParameter* filterParameter = scriptingParameter(parameter.key);
    if (!filterParameter) continue;
    const double value = recordedValue(settings, *filterParameter);
    switch (parameter.valueType) {
      case kPiTypeInteger:
        putDescriptorValue(descriptor, descriptorInteger(parameter.key, saturatingTruncate(value)));
        break;
      case kPiTypeBoolean: putDescriptorValue(descriptor, descriptorBoolean(parameter.key, value != 0)); break;
      case kPiTypeFloat: putDescriptorValue(descriptor, descriptorFloat(parameter.key, value)); break;
      case kPiTypeEnumerated: {
        const auto& enumerators = parameter.enumeration->enumerators;
        // Checked before the value serves as an index: with three enumerators, 1 to 3 pick entries
        // 0 to 2, while 0 and 4 are refused.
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

// Replaces the whole record: a setting whose key the descriptor lacks ends at its default, not at
// what the record held before.
void takePresetValues(const Descriptor& descriptor, SettingsRecord& settings) {
  loadDefaults(settings);
  for (const DescriptorValue& value : descriptor)
    if (const ScriptingParameter* parameter = scriptingParameter(value.key)) storeValue(settings, *parameter, value);
  // Derived from X and Y, so this must follow the loop that stores them; otherwise Z would belong
  // to the default position.
  settings.flareZ = padZ(settings.flareX, settings.flareY);
  settings.spikeZ = padZ(settings.spikeX, settings.spikeY);
}

}  // namespace corvantix::hosts
