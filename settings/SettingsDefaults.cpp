#include "settings/SettingsDefaults.h"

#include <cmath>
#include <cstring>

namespace corvantix {

namespace {

constexpr uint16_t channel(int value8) { return uint16_t(value8 << 8); }

struct IntegerDefault {
  int32_t SettingsRecord::*field;
  int32_t value;
};

constexpr IntegerDefault kIntegerDefaults[] = {
    {&SettingsRecord::spikeBrightness, 61},
    {&SettingsRecord::spikeWidth, 52},
    {&SettingsRecord::spikeRadius, 77},
    {&SettingsRecord::spikeCount, 94},
    {&SettingsRecord::sunRadius, 38},
    {&SettingsRecord::sunColdHot, 0},
    {&SettingsRecord::sunSmear, 24},
    {&SettingsRecord::sunSwirlSize, 30},
    {&SettingsRecord::sunSwirlCount, 26},
    {&SettingsRecord::sunDetail, 83},
    {&SettingsRecord::spikeGamma, 51},
    {&SettingsRecord::vortices, 1},
    {&SettingsRecord::monopoles, 0},
    {&SettingsRecord::sunType, kSunNormal},
    {&SettingsRecord::haloRadius, 67},
    {&SettingsRecord::haloBrightness, 99},
    {&SettingsRecord::bowRadius, 35},
    {&SettingsRecord::bowWidth, 72},
    {&SettingsRecord::bowBrightness, 42},
    {&SettingsRecord::bowSmear, 94},
    {&SettingsRecord::flareRadius, 47},
    {&SettingsRecord::flareWidth, 49},
    {&SettingsRecord::flareCount, 45},
    {&SettingsRecord::masterBrightness, 30},
    {&SettingsRecord::flareDetail, 25},
    {&SettingsRecord::flareBrightness, 50},
    {&SettingsRecord::flipBow, 1},
    {&SettingsRecord::spikeDiffraction, 25},
    {&SettingsRecord::spikeDetail, 33},
    {&SettingsRecord::randomSeed, 203},
    {&SettingsRecord::glue, 1},
};

struct ColourDefault {
  uint16_t SettingsRecord::*red;
  uint16_t SettingsRecord::*green;
  uint16_t SettingsRecord::*blue;
  int r, g, b;
};

constexpr ColourDefault kColourDefaults[] = {
    {&SettingsRecord::sunRed, &SettingsRecord::sunGreen, &SettingsRecord::sunBlue, 142, 135, 191},
    {&SettingsRecord::flareRed, &SettingsRecord::flareGreen, &SettingsRecord::flareBlue, 185, 158, 58},
    {&SettingsRecord::haloRed, &SettingsRecord::haloGreen, &SettingsRecord::haloBlue, 207, 151, 64},
    {&SettingsRecord::spareRed, &SettingsRecord::spareGreen, &SettingsRecord::spareBlue, 207, 151, 64},
    {&SettingsRecord::spikeRed, &SettingsRecord::spikeGreen, &SettingsRecord::spikeBlue, 191, 153, 88},
};

// The fields of the preset subset, besides the settings name.
constexpr int32_t SettingsRecord::*kSnapshotIntegers[] = {
    &SettingsRecord::spikeBrightness,
    &SettingsRecord::spikeWidth,
    &SettingsRecord::spikeRadius,
    &SettingsRecord::spikeCount,
    &SettingsRecord::sunRadius,
    &SettingsRecord::sunColdHot,
    &SettingsRecord::sunSmear,
    &SettingsRecord::sunSwirlSize,
    &SettingsRecord::sunSwirlCount,
    &SettingsRecord::sunDetail,
    &SettingsRecord::spikeGamma,
    &SettingsRecord::vortices,
    &SettingsRecord::monopoles,
    &SettingsRecord::sunType,
    &SettingsRecord::haloRadius,
    &SettingsRecord::haloBrightness,
    &SettingsRecord::bowRadius,
    &SettingsRecord::bowWidth,
    &SettingsRecord::bowBrightness,
    &SettingsRecord::bowSmear,
    &SettingsRecord::flareRadius,
    &SettingsRecord::flareWidth,
    &SettingsRecord::flareCount,
    &SettingsRecord::masterBrightness,
    &SettingsRecord::flareDetail,
    &SettingsRecord::flareBrightness,
    &SettingsRecord::flipBow,
    &SettingsRecord::spikeDiffraction,
    &SettingsRecord::spikeDetail,
    &SettingsRecord::randomSeed,
    &SettingsRecord::glue,
};

constexpr uint16_t SettingsRecord::*kSnapshotColours[] = {
    &SettingsRecord::sunRed,     &SettingsRecord::sunGreen,   &SettingsRecord::sunBlue,    &SettingsRecord::flareRed,
    &SettingsRecord::flareGreen, &SettingsRecord::flareBlue,  &SettingsRecord::haloRed,    &SettingsRecord::haloGreen,
    &SettingsRecord::haloBlue,   &SettingsRecord::spareRed,   &SettingsRecord::spareGreen, &SettingsRecord::spareBlue,
    &SettingsRecord::spikeRed,   &SettingsRecord::spikeGreen, &SettingsRecord::spikeBlue,
};

constexpr float SettingsRecord::*kSnapshotFloats[] = {
    &SettingsRecord::flareX, &SettingsRecord::flareY, &SettingsRecord::flareZ,
    &SettingsRecord::spikeX, &SettingsRecord::spikeY, &SettingsRecord::spikeZ,
};

void copyPresetSubset(const SettingsRecord& from, SettingsRecord& to) {
  std::memcpy(to.settingsName, from.settingsName, sizeof to.settingsName);
  for (auto field : kSnapshotIntegers) to.*field = from.*field;
  for (auto field : kSnapshotColours) to.*field = from.*field;
  for (auto field : kSnapshotFloats) to.*field = from.*field;
}

}  // namespace

void loadDefaults(SettingsRecord& settings) {
  for (const auto& d : kIntegerDefaults) settings.*d.field = d.value;
  for (const auto& c : kColourDefaults) {
    settings.*c.red = channel(c.r);
    settings.*c.green = channel(c.g);
    settings.*c.blue = channel(c.b);
  }
  settings.flareX = -0.3f;
  settings.flareY = -0.18f;
  settings.flareZ = float(std::sqrt(1.0 - double(settings.flareX) * double(settings.flareX) - 0.0324));
  settings.spikeX = 0.0f;
  settings.spikeY = 0.0f;
  settings.spikeZ = 0.0f;
  settings.xCenter = 0.65f;
  settings.yCenter = 0.5f;
}

void prepareSettings(SettingsRecord& settings) {
  settings.previewEnabled = 0;
  settings.previewZoom = 1;
  settings.renderMode = kRenderFinal;
  setSettingsText(settings.settingsName, "Corvantix settings");
  settings.glue = 1;
  loadDefaults(settings);
}

void takeSnapshot(const SettingsRecord& settings, SettingsRecord& slot) { copyPresetSubset(settings, slot); }

void restoreSnapshot(SettingsRecord& settings, const SettingsRecord& slot) { copyPresetSubset(slot, settings); }

void setSettingsText(char (&field)[kSettingsTextCapacity], const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= kSettingsTextCapacity) length = kSettingsTextCapacity - 1;
  std::memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace corvantix
