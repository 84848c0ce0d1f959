/*
 * Tests the settings record without an engine: loading defaults, preparing a run, copying the
 * preset subset to and from a slot, and storing names. The functions work in place on a record the
 * caller owns and leave certain fields alone, so the tests plant unusual values beforehand and
 * check which of them survive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "settings/SettingsDefaults.h"

namespace corvantix {

namespace {

// Starts from a zeroed record, because loadDefaults does not set every field; the second spare
// colour stays as it was.
SettingsRecord defaults() {
  SettingsRecord s{};
  loadDefaults(s);
  return s;
}

TEST(SettingsRecord, DefaultsHoldColoursShiftedAndTheDerivedFlareZ) {
  const SettingsRecord s = defaults();
  EXPECT_EQ(s.sunRed, 142 << 8);
  EXPECT_EQ(s.spikeBlue, 88 << 8);
  // The first spare colour follows the halo; nothing else sets it.
  EXPECT_EQ(s.spareRed, s.haloRed);
  EXPECT_EQ(s.spareBlue, s.haloBlue);
  EXPECT_NEAR(s.flareZ, 0.936803, 1e-6);
  EXPECT_EQ(s.spikeZ, 0.0f);
  EXPECT_EQ(s.glue, 1);
  EXPECT_EQ(s.sunType, kSunNormal);
  EXPECT_EQ(s.randomSeed, 203);
  EXPECT_FLOAT_EQ(s.xCenter, 0.65f);
}

TEST(SettingsRecord, DefaultsLeaveTheSecondSpareColourAlone) {
  SettingsRecord s{};
  s.spare2Green = 0x1234;
  loadDefaults(s);
  EXPECT_EQ(s.spare2Green, 0x1234);
}

TEST(SettingsRecord, PrepareSetsRunFieldsAndName) {
  SettingsRecord s{};
  // Values that differ from the expected ones, so that each reset by prepareSettings shows.
  s.previewEnabled = 1;
  s.previewZoom = 4;
  s.renderMode = kRenderPreview;
  prepareSettings(s);
  EXPECT_EQ(s.previewEnabled, 0);
  EXPECT_EQ(s.previewZoom, 1);
  EXPECT_EQ(s.renderMode, kRenderFinal);
  EXPECT_STREQ(s.settingsName, "Corvantix settings");
}

TEST(SettingsRecord, SnapshotRoundTripLeavesTheCentreAndRunFields) {
  SettingsRecord s = defaults();
  s.sunRadius = 300;  // stored as it comes; only consumers limit it
  s.glue = 14;
  s.flareX = 0.5f;
  s.spare2Red = 0x4400;
  setSettingsText(s.settingsName, "dawn");
  s.xCenter = 0.1f;
  s.xCenterPixel = 7;

  SettingsRecord slot{};
  slot.previewZoom = 9;  // not part of the subset: must survive
  takeSnapshot(s, slot);
  EXPECT_EQ(slot.sunRadius, 300);
  EXPECT_EQ(slot.glue, 14);
  EXPECT_EQ(slot.flareX, 0.5f);
  EXPECT_STREQ(slot.settingsName, "dawn");
  EXPECT_EQ(slot.previewZoom, 9);
  // The slot started at zero and the source held 7, so the pixel centre was not copied.
  EXPECT_EQ(slot.xCenterPixel, 0);

  SettingsRecord other = defaults();
  other.xCenter = 0.9f;
  other.yCenterPixel = 77;
  restoreSnapshot(other, slot);
  EXPECT_EQ(other.sunRadius, 300);
  EXPECT_EQ(other.glue, 14);
  EXPECT_FLOAT_EQ(other.xCenter, 0.9f);
  EXPECT_EQ(other.yCenterPixel, 77);
  // The source held 0x4400 here, but that value does not reach the restored record.
  EXPECT_EQ(other.spare2Red, 0) << "the second spare triple is not in the preset subset";
}

TEST(SettingsRecord, LongTextsAreCutToTheFieldCapacity) {
  SettingsRecord s{};
  const std::string longName(400, 'x');
  setSettingsText(s.settingsName, longName.c_str());
  // One place of the capacity is kept for the terminator, without which strlen would run past the
  // field.
  EXPECT_EQ(std::strlen(s.settingsName), std::size_t(kSettingsTextCapacity - 1));
}

}  // namespace

}  // namespace corvantix
