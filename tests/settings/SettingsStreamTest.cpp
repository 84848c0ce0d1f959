/*
 * Pins down the settings stream: big-endian 32-bit integers with the version first, then the
 * values, a thumbnail kind and a closing block with the exact sun centre. Most tests turn a record
 * into bytes, then alter, cut or rebuild them as another version would, and read them into a start
 * record. A field the stream does not supply keeps what the start record held, so the choice of
 * that record decides what a test can detect. Everything happens in memory, without files or
 * pictures.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "SettingsTestSupport.h"
#include "settings/ExactCentre.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStream.h"

namespace corvantix {

namespace {

// With null pointers the reader has nowhere to put a picture or its size, so only values are read.
constexpr ThumbnailTarget kNoTarget{nullptr, nullptr, nullptr};

// Every value the stream carries set to something unlike the defaults.
SettingsRecord unusualSettings() {
  SettingsRecord s = defaultSettings();
  uint16_t* channels[] = {&s.sunRed,   &s.sunGreen,   &s.sunBlue,   &s.flareRed,  &s.flareGreen,  &s.flareBlue,
                          &s.haloRed,  &s.haloGreen,  &s.haloBlue,  &s.spareRed,  &s.spareGreen,  &s.spareBlue,
                          &s.spikeRed, &s.spikeGreen, &s.spikeBlue, &s.spare2Red, &s.spare2Green, &s.spare2Blue};
  int n = 0;
  // The 18 channels get 11, 22 and so on up to 198 in the high byte, all different and within 16
  // bits, so two swapped channels would show.
  for (uint16_t* c : channels) *c = uint16_t((11 * ++n) << 8);
  int32_t* integers[] = {&s.spikeBrightness, &s.spikeWidth,      &s.spikeRadius,   &s.spikeCount,
                         &s.sunRadius,       &s.sunColdHot,      &s.sunSmear,      &s.sunSwirlSize,
                         &s.sunSwirlCount,   &s.sunDetail,       &s.spikeGamma,    &s.vortices,
                         &s.monopoles,       &s.sunType,         &s.haloRadius,    &s.haloBrightness,
                         &s.bowRadius,       &s.bowWidth,        &s.bowBrightness, &s.bowSmear,
                         &s.flareRadius,     &s.flareWidth,      &s.flareCount,    &s.masterBrightness,
                         &s.flareDetail,     &s.flareBrightness, &s.flipBow,       &s.spikeDiffraction,
                         &s.spikeDetail,     &s.randomSeed,      &s.glue};
  // n goes on from 18, so these are 319 to 349 and no two fields share a value.
  for (int32_t* i : integers) *i = 300 + ++n;  // stored as they come, even outside 0 ... 100
  // The flare position is stored in hundredths, so two decimals can survive the trip. 0.57f lies
  // just below 0.57, and its exact product with 100 is 56.9999993, which would give 56 if simply
  // cut off; the round trip needs 57.
  s.flareX = -0.3f, s.flareY = 0.57f, s.flareZ = 0.76f;
  s.spikeX = 0.29f, s.spikeY = -0.7f, s.spikeZ = 0.65f;
  // Both values are exact in 65536ths (16384 and -98304), so they read the same with or without
  // the exact centre block. The negative one also shows that a centre outside the picture is kept.
  s.xCenter = 0.25f, s.yCenter = -1.5f;
  return s;
}

// The record is passed by value, so the caller's copy is untouched. The reader's result is dropped
// because it tells only whether a thumbnail was loaded, which can't happen with kNoTarget.
SettingsRecord readInto(SettingsRecord start, const std::vector<uint8_t>& bytes) {
  readSettingsBytes(bytes, kReadSettingsValues, start, kNoTarget);
  return start;
}

}  // namespace

TEST(SettingsStream, VersionFortyWithoutThumbnailIsSixtyOneIntegersAndTheExactCentre) {
  const std::vector<uint8_t> bytes = settingsFileBytes(defaultSettings(), nullptr);
  // The integers 0 to 60 take 244 bytes. The block behind them starts with a four-letter tag, and
  // the bits of x and y follow as integers 62 and 63.
  ASSERT_EQ(bytes.size(), 244u + kExactCentreBytes);
  EXPECT_EQ(intAt(bytes, 0), 40);
  EXPECT_EQ(intAt(bytes, 1), 142 << 8);  // sunRed
  EXPECT_EQ(intAt(bytes, 43), 1);        // marker
  EXPECT_EQ(intAt(bytes, 57), 1);        // marker
  EXPECT_EQ(intAt(bytes, 60), 0);        // no thumbnail
  EXPECT_EQ(std::string(bytes.begin() + 244, bytes.begin() + 248), "CvxC");
  // The bit patterns are compared, not rounded numbers, because the block exists to keep the
  // centre to the last bit.
  EXPECT_EQ(uint32_t(intAt(bytes, 62)), std::bit_cast<uint32_t>(0.65f));
  EXPECT_EQ(uint32_t(intAt(bytes, 63)), std::bit_cast<uint32_t>(0.5f));
}

TEST(SettingsStream, ScaledFloatsUseTheirFixedScales) {
  const std::vector<uint8_t> bytes = settingsFileBytes(defaultSettings(), nullptr);
  EXPECT_EQ(intAt(bytes, 49), -30);    // flareX -0.3
  EXPECT_EQ(intAt(bytes, 50), -18);    // flareY -0.18
  // 0.936803 x 100 is 93.68, which rounding would turn into 94.
  EXPECT_EQ(intAt(bytes, 51), 93);     // flareZ 0.936803, truncated
  // 0.65 x 65536 is 42598.4. The lost fraction is why a centre read from this integer alone is not
  // quite 0.65.
  EXPECT_EQ(intAt(bytes, 58), 42598);  // xCenter 0.65
  EXPECT_EQ(intAt(bytes, 59), 32768);  // yCenter 0.5

  // A reader of the values alone, or a file from before the exact centre, gets 65536ths.
  const SettingsRecord stream = readInto(SettingsRecord{}, {bytes.begin(), bytes.begin() + 244});
  EXPECT_FLOAT_EQ(stream.flareX, -0.3f);
  EXPECT_EQ(stream.xCenter, float(42598.0 / 65536.0));
  EXPECT_NEAR(stream.xCenter, 0.649994, 1e-6);
}

// trunc(640 x 0.649993896484375) is 415 where the dialog drew the sun at 416.
TEST(SettingsStream, TheSunCentreComesBackToTheBit) {
  SettingsRecord written = defaultSettings();
  // These are values the 65536ths can't carry: 1e-9 would become 0, and 70000.5 x 65536 is
  // 4587552768, more than a 32-bit integer holds. The block must still be accepted and give each
  // one back, and its negative too.
  for (const float x : {0.65f, -0.15f, 1.1f, 0.333333343f, 1e-9f, 70000.5f}) {
    written.xCenter = x;
    written.yCenter = -x;
    const SettingsRecord back = readInto(SettingsRecord{}, settingsFileBytes(written, nullptr));
    EXPECT_EQ(back.xCenter, x);
    EXPECT_EQ(back.yCenter, -x);
  }
}

// A tool that rewrote the values but kept the block must get the values it wrote.
TEST(SettingsStream, AnExactCentreThatDisagreesWithTheValuesIsPassedOver) {
  std::vector<uint8_t> bytes = settingsFileBytes(defaultSettings(), nullptr);
  const std::vector<uint8_t> x = bigEndian({16384});
  // Integer 58 now says 16384 / 65536 = 0.25 while the block still holds 0.65, which belongs to
  // 42598. The two disagree, so the integer wins.
  std::copy(x.begin(), x.end(), bytes.begin() + 58 * 4);
  const SettingsRecord back = readInto(SettingsRecord{}, bytes);
  EXPECT_EQ(back.xCenter, 0.25f);
  EXPECT_EQ(back.yCenter, 0.5f);
  // A NaN in the block can't agree with any stored integer, so x falls back to 42598 / 65536. The
  // bytes are built anew because the stream above was altered.
  const std::vector<uint8_t> nan = bigEndian({int32_t(0x7fc00000)});
  bytes = settingsFileBytes(defaultSettings(), nullptr);
  std::copy(nan.begin(), nan.end(), bytes.begin() + 62 * 4);
  EXPECT_EQ(readInto(SettingsRecord{}, bytes).xCenter, float(42598.0 / 65536.0));
}

TEST(SettingsStream, EveryValueRoundTripsAtVersionForty) {
  const SettingsRecord written = unusualSettings();
  // Every carried value differs from its default, so a field the writer or reader
  // skipped stays at its default and shows.
  const SettingsRecord back = readInto(defaultSettings(), settingsFileBytes(written, nullptr));
  // The whole record is compared, including the name and folder that the stream does not carry.
  // This works because both records start from the defaults.
  EXPECT_EQ(std::memcmp(&back, &written, sizeof back), 0);
}

// Saving a loaded preset again must not shift its values. If a hundredth read back as slightly
// less were cut off when written, it would lose one step with each save.
TEST(SettingsStream, ValuesReadBackWriteAsTheSameIntegers) {
  const std::vector<uint8_t> first = settingsFileBytes(unusualSettings(), nullptr);
  const std::vector<uint8_t> second = settingsFileBytes(readInto(defaultSettings(), first), nullptr);
  EXPECT_EQ(first, second);
}

TEST(SettingsStream, VersionOneConvertsAndLeavesLaterFieldsAlone) {
  // 35 values after the version: nine colour channels, 13 sizes, five halo/bow values,
  // flareWidth and flareCount, the spare triple and the spike colour.
  std::vector<uint8_t> bytes =
      bigEndian({1, 10 << 8, 20 << 8, 30 << 8, 40 << 8, 50 << 8, 60 << 8, 70 << 8, 80 << 8, 90 << 8});
  append(bytes, bigEndian({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 1}));  // spikeBrightness ... monopoles
  append(bytes, bigEndian({21, 22, 23, 24, 25}));                       // haloRadius ... bowBrightness
  append(bytes, bigEndian({26, 27}));                                   // flareWidth, flareCount
  append(bytes, bigEndian({5 << 8, 6 << 8, 7 << 8, 8 << 8, 9 << 8, 10 << 8}));
  ASSERT_EQ(bytes.size(), 36u * 4);
  // An extra integer must not be taken for a later field.
  append(bytes, bigEndian({77}));

  const SettingsRecord defaults = defaultSettings();
  const SettingsRecord back = readInto(defaults, bytes);
  // Version 1 stores the halo brightness the other way round, so the stored 22 reads as 78.
  EXPECT_EQ(back.haloBrightness, 100 - 22);
  EXPECT_EQ(back.haloRadius, 21);
  EXPECT_EQ(back.flareCount, 27);
  EXPECT_EQ(back.spareBlue, 7 << 8);
  // The file has a spike colour of its own, 8 << 8 and on, which is passed over in favour of the
  // sun colour.
  EXPECT_EQ(back.spikeRed, 10 << 8);  // the spike colour follows the sun colour
  EXPECT_EQ(back.spikeGreen, 20 << 8);
  EXPECT_EQ(back.spikeBlue, 30 << 8);
  EXPECT_EQ(back.spikeDiffraction, 100);
  EXPECT_EQ(back.spikeGamma, 50);
  EXPECT_EQ(back.bowSmear, 0);
  // Everything a version-1 file does not hold keeps its default.
  EXPECT_EQ(back.spare2Red, defaults.spare2Red);
  EXPECT_EQ(back.flareRadius, defaults.flareRadius);
  EXPECT_EQ(back.sunType, defaults.sunType);
  EXPECT_EQ(back.glue, defaults.glue);
  EXPECT_EQ(back.masterBrightness, defaults.masterBrightness);
  EXPECT_EQ(back.flareDetail, defaults.flareDetail);
  EXPECT_EQ(back.flipBow, defaults.flipBow);
  EXPECT_EQ(back.spikeDetail, defaults.spikeDetail);
  EXPECT_EQ(back.flareX, defaults.flareX);
  EXPECT_EQ(back.spikeZ, defaults.spikeZ);
  EXPECT_EQ(back.randomSeed, defaults.randomSeed);
  EXPECT_EQ(back.flareBrightness, defaults.flareBrightness);
  EXPECT_EQ(back.xCenter, defaults.xCenter);
  EXPECT_EQ(back.yCenter, defaults.yCenter);
}

// Older files are converted by version. Below 15 the halo brightness is inverted (30 reads as 70),
// from 2 to 10 the sun type is raised by one, and from 5 to 12 the spike detail is inverted (40
// reads as 60). Below 7 the diffraction and gamma are fixed at 100 and 50, and below 9 the bow
// smear is 0. The cases sit on both sides of each change, and 41 must read like 40.
TEST(SettingsStream, OlderVersionsConvertTheirValues) {
  struct Case {
    int32_t version;
    int32_t haloBrightness, sunType, spikeDetail, spikeDiffraction, spikeGamma, bowSmear;
  };
  // Written: haloBrightness 30, sunType 1, spikeDetail 40, spikeDiffraction 60, spikeGamma 45, bowSmear 70.
  const Case cases[] = {
      {2, 70, 2, -1, 100, 50, 0},  {4, 70, 2, -1, 100, 50, 0},  {5, 70, 2, 60, 100, 50, 0},
      {6, 70, 2, 60, 100, 50, 0},  {7, 70, 2, 60, 60, 45, 0},   {8, 70, 2, 60, 60, 45, 0},
      {9, 70, 2, 60, 60, 45, 70},  {10, 70, 2, 60, 60, 45, 70}, {11, 70, 1, 60, 60, 45, 70},
      {12, 70, 1, 60, 60, 45, 70}, {13, 70, 1, 40, 60, 45, 70}, {14, 70, 1, 40, 60, 45, 70},
      {15, 30, 1, 40, 60, 45, 70}, {40, 30, 1, 40, 60, 45, 70}, {41, 30, 1, 40, 60, 45, 70},
  };
  SettingsRecord written = defaultSettings();
  written.haloBrightness = 30, written.sunType = 1, written.spikeDetail = 40;
  written.spikeDiffraction = 60, written.spikeGamma = 45, written.bowSmear = 70;
  const std::vector<uint8_t> current = settingsFileBytes(written, nullptr);

  for (const Case& c : cases) {
    // Rebuild the stream as that version wrote it: the fields it holds, in order.
    std::vector<uint8_t> bytes = bigEndian({c.version});
    // Each group ends at its lastIndex and is present from its sinceVersion on. The fifth, for
    // example, is integers 47 and 48, held since version 5, so a version 4 stream ends with
    // integer 46.
    const std::size_t lastIndex[] = {35, 41, 43, 46, 48, 54, 55, 56, 57, 59};
    const int32_t sinceVersion[] = {0, 2, 3, 4, 5, 8, 12, 14, 16, 20};
    std::size_t from = 1;
    for (std::size_t group = 0; group < std::size(lastIndex); ++group) {
      if (c.version >= sinceVersion[group])
        bytes.insert(bytes.end(), current.begin() + std::ptrdiff_t(4 * from),
                     current.begin() + std::ptrdiff_t(4 * (lastIndex[group] + 1)));
      // Moves on even when the group was left out, so that the next group is copied from its own
      // place in the current stream.
      from = lastIndex[group] + 1;
    }
    SettingsRecord start = defaultSettings();
    // No stored or converted value here is -1, so it remains only where the version has no spike
    // detail, as in 2 and 4.
    start.spikeDetail = -1;
    const SettingsRecord back = readInto(start, bytes);
    SCOPED_TRACE(c.version);
    EXPECT_EQ(back.haloBrightness, c.haloBrightness);
    EXPECT_EQ(back.sunType, c.version >= 2 ? c.sunType : start.sunType);
    EXPECT_EQ(back.spikeDetail, c.spikeDetail);
    EXPECT_EQ(back.spikeDiffraction, c.spikeDiffraction);
    EXPECT_EQ(back.spikeGamma, c.spikeGamma);
    EXPECT_EQ(back.bowSmear, c.bowSmear);
  }
}

TEST(SettingsStream, AStreamCutAnywhereKeepsWhatItHeld) {
  const SettingsRecord written = unusualSettings();
  const std::vector<uint8_t> full = settingsFileBytes(written, nullptr);
  const SettingsRecord before = defaultSettings();
  struct Probe {
    std::size_t index;  // position of the integer in the file
    bool (*same)(const SettingsRecord&, const SettingsRecord&);
  };
  // The probes are the first value, one inside the first group, the first values of four later
  // groups, and the last value, yCenter.
  const Probe probes[] = {
      {1, [](const SettingsRecord& a, const SettingsRecord& b) { return a.sunRed == b.sunRed; }},
      {13, [](const SettingsRecord& a, const SettingsRecord& b) { return a.spikeCount == b.spikeCount; }},
      {36, [](const SettingsRecord& a, const SettingsRecord& b) { return a.spare2Red == b.spare2Red; }},
      {42, [](const SettingsRecord& a, const SettingsRecord& b) { return a.glue == b.glue; }},
      {49, [](const SettingsRecord& a, const SettingsRecord& b) { return a.flareX == b.flareX; }},
      {55, [](const SettingsRecord& a, const SettingsRecord& b) { return a.randomSeed == b.randomSeed; }},
      {59, [](const SettingsRecord& a, const SettingsRecord& b) { return a.yCenter == b.yCenter; }},
  };
  for (std::size_t length = 0; length <= full.size(); ++length) {
    // A copy of just the cut part, so that reading past it is an out-of-bounds access.
    const std::vector<uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(length));
    const SettingsRecord back = readInto(before, cut);
    for (const Probe& p : probes) {
      // A field counts only when all four of its bytes are there. sunRed, integer 1, needs 8
      // bytes: at length 7 it must still be the default, with no half-read number.
      const bool present = length >= 4 * (p.index + 1);
      EXPECT_TRUE(p.same(back, present ? written : before)) << "cut at " << length << ", field " << p.index;
    }
  }
}

TEST(SettingsStream, UnknownVersionsReadWithoutHarm) {
  const std::vector<uint8_t> full = settingsFileBytes(unusualSettings(), nullptr);
  // The smallest integer is written as a subtraction because 2147483648 does not fit an int. The
  // green channel is a fair probe, as it lies in the group all versions hold and needs no
  // conversion.
  for (int32_t version : {0, -1, -2147483647 - 1, 41, 1000, 2147483647}) {
    std::vector<uint8_t> bytes = full;
    const std::vector<uint8_t> head = bigEndian({version});
    std::copy(head.begin(), head.end(), bytes.begin());
    const SettingsRecord back = readInto(defaultSettings(), bytes);
    EXPECT_EQ(back.sunGreen, unusualSettings().sunGreen) << version;
  }
}

TEST(SettingsStream, ThumbnailOnlyModeStoresNoValue) {
  const SettingsRecord before = defaultSettings();
  SettingsRecord settings = before;
  // The stream is full of unusual values, so storing even one of them would break the comparison.
  readSettingsBytes(settingsFileBytes(unusualSettings(), nullptr), kReadThumbnailOnly, settings, kNoTarget);
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
}

}  // namespace corvantix
