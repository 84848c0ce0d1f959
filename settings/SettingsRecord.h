// The settings record: every effect parameter plus the run fields that must outlive a call.
// It lives in host memory (the Parameters handle), so it stays a plain standard-layout record.
#pragma once

#include <cstdint>
#include <type_traits>

#include "image/RenderMode.h"

namespace corvantix {

constexpr int kSettingsTextCapacity = 260;  // 259 characters and a terminator

enum SunType : int32_t { kSunNormal = 1, kSunFlat = 2, kSunEclipse = 3 };

struct SettingsRecord {
  // Dialog working values.
  int32_t dragControl;
  uint8_t panMoved;
  int16_t lastMouseY, lastMouseX, mouseY, mouseX;

  uint8_t previewEnabled;

  // Direction vectors: x, y from a direction pad, z = sqrt(1 - x^2 - y^2).
  float flareX, flareY, flareZ;
  float spikeX, spikeY, spikeZ;

  int32_t checkBoxScratch;

  int32_t glue;  // 1 ... 19

  // Render control.
  int32_t previewZoom;
  int32_t renderMode;
  int32_t passCount;
  int32_t passNumber;
  int32_t panX, panY;

  // Seed and centre.
  int32_t randomSeed;
  int32_t xCenterPixel, yCenterPixel;
  float xCenter, yCenter;

  // Colours: 8-bit value shifted left by 8.
  uint16_t sunRed, sunGreen, sunBlue;
  uint16_t flareRed, flareGreen, flareBlue;
  uint16_t haloRed, haloGreen, haloBlue;
  uint16_t spareRed, spareGreen, spareBlue;  // follows the halo colour; nothing draws it
  uint16_t spikeRed, spikeGreen, spikeBlue;
  uint16_t spare2Red, spare2Green, spare2Blue;  // kept in files; nothing draws it

  // Sun and spike sizes.
  int32_t spikeBrightness, spikeWidth, spikeRadius, spikeCount;
  int32_t sunRadius, sunColdHot, sunSmear, sunSwirlSize, sunSwirlCount, sunDetail;
  int32_t spikeGamma, vortices, monopoles;

  int32_t sunType;

  // Halo, bow and flares.
  int32_t haloRadius, haloBrightness, bowRadius, bowWidth, bowBrightness, bowSmear;
  int32_t flareRadius, flareWidth, flareCount, masterBrightness, flareDetail, flareBrightness;
  int32_t flipBow, spikeDiffraction, spikeDetail;

  // PSD export options and the export kind.
  int32_t psdExportOptions[5];
  int32_t exportKind;

  // Folders and name.
  char settingsFolder[kSettingsTextCapacity];
  char exportFolder[kSettingsTextCapacity];
  char sourceFolder[kSettingsTextCapacity];
  char settingsName[kSettingsTextCapacity];

  char lastPsdFile[kSettingsTextCapacity];
};

static_assert(std::is_standard_layout_v<SettingsRecord> && std::is_trivially_copyable_v<SettingsRecord>);

}  // namespace corvantix
