// The main dialog's control ids: the template, the control table, the click and undo tables and
// the tooltip texts all name their controls from here. A new control is one entry here plus its
// rows in those tables.
#pragma once

#include <cstdint>

namespace corvantix {

// clang-format off
enum ControlId : int16_t {
  // Sun: label, slider and value field of each setting
  kSunRadiusLabelId = 36,        kSunRadiusSliderId = 37,        kSunRadiusFieldId = 86,
  kSunColdHotLabelId = 38,       kSunColdHotSliderId = 39,       kSunColdHotFieldId = 85,
  kSunSwirlCountLabelId = 44,    kSunSwirlCountSliderId = 45,    kSunSwirlCountFieldId = 88,
  kSunSwirlSizeLabelId = 42,     kSunSwirlSizeSliderId = 43,     kSunSwirlSizeFieldId = 87,
  kSunSmearLabelId = 40,         kSunSmearSliderId = 41,         kSunSmearFieldId = 84,
  kSunDetailLabelId = 46,        kSunDetailSliderId = 47,        kSunDetailFieldId = 89,
  kSunColourId = 7,
  kVorticesBoxId = 48,           kVorticesLabelId = 49,
  kMonopolesBoxId = 52,          kMonopolesLabelId = 53,
  kStyleComboId = 101,           kStyleLabelId = 31,
  // Flares
  kFlareCountLabelId = 70,       kFlareCountSliderId = 71,       kFlareCountFieldId = 96,
  kFlareRadiusLabelId = 97,      kFlareRadiusSliderId = 98,      kFlareRadiusFieldId = 99,
  kFlareWidthLabelId = 68,       kFlareWidthSliderId = 69,       kFlareWidthFieldId = 95,
  kFlareDetailLabelId = 109,     kFlareDetailSliderId = 110,     kFlareDetailFieldId = 111,
  kFlareBrightnessLabelId = 113, kFlareBrightnessSliderId = 114, kFlareBrightnessFieldId = 115,
  kFlareColourId = 8,
  kFlaresPadId = 100,
  // Spikes
  kSpikeCountLabelId = 4,        kSpikeCountSliderId = 13,       kSpikeCountFieldId = 80,
  kSpikeRadiusLabelId = 24,      kSpikeRadiusSliderId = 10,      kSpikeRadiusFieldId = 77,
  kSpikeWidthLabelId = 15,       kSpikeWidthSliderId = 11,       kSpikeWidthFieldId = 78,
  kSpikeBrightnessLabelId = 22,  kSpikeBrightnessSliderId = 12,  kSpikeBrightnessFieldId = 79,
  kSpikeGammaLabelId = 50,       kSpikeGammaSliderId = 51,       kSpikeGammaFieldId = 83,
  kSpikeDiffractionLabelId = 64, kSpikeDiffractionSliderId = 65, kSpikeDiffractionFieldId = 81,
  kSpikeDetailLabelId = 66,      kSpikeDetailSliderId = 67,      kSpikeDetailFieldId = 82,
  kSpikeColourId = 14,
  kSpikesPadId = 112,
  // Halo
  kHaloRadiusLabelId = 54,       kHaloRadiusSliderId = 55,       kHaloRadiusFieldId = 90,
  kHaloBrightnessLabelId = 56,   kHaloBrightnessSliderId = 57,   kHaloBrightnessFieldId = 91,
  kHaloColourId = 9,
  // Glue
  kGlueLabelId = 146,            kGlueComboId = 73,              kNextGlueId = 23,
  // Bow
  kBowRadiusLabelId = 58,        kBowRadiusSliderId = 59,        kBowRadiusFieldId = 92,
  kBowWidthLabelId = 60,         kBowWidthSliderId = 61,         kBowWidthFieldId = 93,
  kBowBrightnessLabelId = 62,    kBowBrightnessSliderId = 63,    kBowBrightnessFieldId = 94,
  kBowSmearLabelId = 102,        kBowSmearSliderId = 103,        kBowSmearFieldId = 104,
  kFlipLabelId = 30,             kFlipBoxId = 105,
  // Master brightness: its label is a placeholder the slider row does not own
  kMasterBrightnessLabelId = 106, kMasterBrightnessSliderId = 107, kMasterBrightnessFieldId = 108,
  // Preview, its buttons and the status line
  kPreviewAreaId = 18,
  kInfoId = 116,
  kZoomOutId = 33,               kHundredPercentId = 34,         kZoomInId = 32,
  kPresetsPageId = 150,
  kStatusLineId = 76,
  // Memory dots around their preview
  kDotPreviewId = 119,
  kFirstMemoryDotId = 121,       kLastMemoryDotId = 145,
  // Commands
  kDiceId = 72,                  kUndoId = 29,                   kResetId = 17,
  kEcceId = 75,                  kLoadId = 35,                   kSaveId = 26,
  kPsdExportId = 117,
  kCancelId = 2,                 kOkId = 3,
  kLogoId = 25,
};
// clang-format on

constexpr int32_t kControlIdCount = 200;  // ids 0 ... 199

}  // namespace corvantix
