/*
 * Checks how settings travel to and from the host's descriptor. Finish writes the settings out as
 * keyed values, and Start reads a descriptor back over fresh defaults and then disposes of it. A
 * test therefore calls Prepare, sets the descriptor, calls Start and looks at the settings record,
 * or goes on to Finish and looks at what was recorded. The play state and the host's signature
 * decide whether the dialog is wanted and whether the descriptor is read at all.
 */
#include "EntryFixture.h"

#include <algorithm>

#include "resources/ScriptingParameterTable.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::hosts {

namespace {

using Scripting = EntryTest;

// The array parameter accepts only a five-char array, that is, a four-character key with its
// terminator. Returns the first match or null; the pointer leads into d and is good only while d
// lives unchanged.
const DescriptorValue* find(const Descriptor& d, const char (&key)[5]) {
  auto it = std::find_if(d.begin(), d.end(), [&](const DescriptorValue& v) { return v.key == piKey(key); });
  return it == d.end() ? nullptr : &*it;
}

TEST_F(Scripting, FinishRecordsEveryParameterInTableOrder) {
  ASSERT_EQ(engineRun(*engine, false), kPiNoError);
  const std::optional<Descriptor> recorded = engineDescriptor(*engine);
  ASSERT_TRUE(recorded);
  // Asserted before the loop, because the table is indexed with the same i.
  ASSERT_EQ(recorded->size(), kScriptingParameters.size());
  for (std::size_t i = 0; i < recorded->size(); ++i) EXPECT_EQ((*recorded)[i].key, kScriptingParameters[i].key);
  EXPECT_EQ(engine->record.descriptorParameters->recordInfo, kPiRecordDialogOptional);

  const DescriptorValue* sunRed = find(*recorded, "0001");
  ASSERT_NE(sunRed, nullptr);
  EXPECT_EQ(sunRed->type, kPiTypeInteger);
  // The record holds the colour shifted, 142 x 256, but the descriptor carries the plain 142.
  EXPECT_EQ(sunRed->integer, 142);
  // The terminology declares 0021 and 0042 as "long", yet they travel as a boolean and a float.
  EXPECT_EQ(find(*recorded, "0021")->type, kPiTypeBoolean);
  EXPECT_EQ(find(*recorded, "0042")->type, kPiTypeFloat);
  // The setting is a float, and -0.3f differs from -0.3 by about 1.2e-8, hence the tolerance.
  EXPECT_NEAR(find(*recorded, "0042")->number, -0.3, 1e-7);
  EXPECT_EQ(find(*recorded, "sgky")->enumValue, piKey("sg01"));
  EXPECT_EQ(find(*recorded, "sgky")->enumType, piKey("sgty"));
}

TEST_F(Scripting, ADescriptorWithOnlyGlueGivesTheDefaultsWithThatGlue) {
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  settings()->sunRadius = 99;  // the reader starts over from the defaults
  setEngineDescriptor(*engine, {descriptorEnumerated(piKey("sgky"), piKey("sgty"), piKey("sg07"))});
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  EXPECT_EQ(settings()->glue, 7);
  EXPECT_EQ(settings()->sunRadius, 38);
  EXPECT_FALSE(engineDescriptor(*engine)) << "the host's descriptor is disposed of after reading";
}

TEST_F(Scripting, GlueOutsideTheEnumerationTravelsAsNo) {
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  // 0 lies outside the enumeration, whose codes start at sg01, so it is written as the code <NO>.
  // The default is 1, so a 0 after the second Start must have been carried over from this run.
  settings()->glue = 0;
  ASSERT_EQ(call(kPiSelectorFinish), kPiNoError);
  const std::optional<Descriptor> recorded = engineDescriptor(*engine);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(find(*recorded, "sgky")->enumValue, piKey("<NO>"));

  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  EXPECT_EQ(settings()->glue, 0);
}

TEST_F(Scripting, ValuesReadBackWithTheirConversions) {
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  setEngineDescriptor(
      *engine, {descriptorInteger(piKey("0001"), 142), descriptorInteger(piKey("0002"), 300),
                descriptorInteger(piKey("0014"), 300), descriptorBoolean(piKey("0021"), false),
                descriptorFloat(piKey("0050"), 0.25), descriptorEnumerated(piKey("suky"), piKey("suty"), piKey("su03")),
                descriptorInteger(piKey("zzzz"), 5)});
  // Start succeeds although the descriptor ends with the unknown key zzzz.
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  const SettingsRecord& s = *settings();
  // 142 x 256 = 36352, which is 0x8E00.
  EXPECT_EQ(s.sunRed, 0x8E00);
  // 300 x 256 = 76800 does not fit in 16 bits; 76800 - 65536 = 11264 remains.
  EXPECT_EQ(s.sunGreen, uint16_t(300 * 256)) << "a colour keeps the low 16 bits of value x 256";
  EXPECT_EQ(s.sunRadius, 300) << "stored without range checks";
  EXPECT_EQ(s.vortices, 0);
  EXPECT_FLOAT_EQ(s.xCenter, 0.25f);
  EXPECT_EQ(s.sunType, kSunEclipse);
}

TEST_F(Scripting, AGetOfTheWrongTypeLeavesTheDefault) {
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  // The types are swapped on purpose: the spike count is an integer but comes as a float, and
  // flare X is a float but comes as an integer. Neither is converted and Start still succeeds.
  setEngineDescriptor(*engine, {descriptorFloat(piKey("0013"), 3.5), descriptorInteger(piKey("0042"), 1)});
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  EXPECT_EQ(settings()->spikeCount, 94);
  EXPECT_FLOAT_EQ(settings()->flareX, -0.3f);
}

TEST_F(Scripting, RecordThenReplayGivesTheSameSettings) {
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  setEngineDescriptor(*engine, {descriptorInteger(piKey("0010"), 12), descriptorFloat(piKey("0045"), 0.5),
                                descriptorBoolean(piKey("0039"), false)});
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  // Has to be a copy, because the second Prepare overwrites the record in the handle.
  const SettingsRecord first = *settings();
  ASSERT_EQ(call(kPiSelectorFinish), kPiNoError);

  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  const SettingsRecord& replayed = *settings();
  EXPECT_EQ(replayed.spikeBrightness, 12);
  EXPECT_EQ(replayed.spikeX, 0.5f);
  EXPECT_EQ(replayed.flipBow, 0);
  EXPECT_EQ(replayed.sunRed, first.sunRed);
  // Exact equality is fair here: a float widened to double and narrowed again keeps its value.
  EXPECT_EQ(replayed.yCenter, first.yCenter);
}

TEST_F(Scripting, OnlyPlayStateDisplayAsksForTheDialog) {
  const struct {
    int32_t playInfo;
    PiResult start;
  } cases[] = {{kPiPlayDisplay, kPiUserCancelled}, {kPiPlayDontDisplay, kPiNoError}, {kPiPlaySilent, kPiNoError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playInfo);
    engine->controls.playInfo = c.playInfo;
    ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
    // Set in each pass, because Start disposes of the descriptor it has read.
    setEngineDescriptor(*engine, {descriptorInteger(piKey("0014"), 50)});
    EXPECT_EQ(call(kPiSelectorStart), c.start);
    // Finish follows only a Start that succeeded, as in a host's own run.
    if (c.start == kPiNoError) {
      EXPECT_EQ(call(kPiSelectorFinish), kPiNoError);
    }
  }
}

TEST_F(Scripting, HostsThatMishandleDescriptorsKeepTheDialogFlag) {
  for (const char* signature : {"PSP8", "PSP9"}) {
    SCOPED_TRACE(signature);
    // piKey takes an array of five chars, but the loop variable is a pointer. The cast restores
    // the array type, so each signature must be a literal of exactly four characters.
    engine->controls.hostSignature = piKey(*reinterpret_cast<const char(*)[5]>(signature));
    engine->controls.playInfo = kPiPlayDontDisplay;
    // Parameters asks for the dialog; the play state must not clear that.
    ASSERT_EQ(call(kPiSelectorParameters), kPiNoError);
    ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
    setEngineDescriptor(*engine, {descriptorInteger(piKey("0014"), 50)});
    // On other hosts the same play state clears the wish for the dialog and Start succeeds.
    EXPECT_EQ(call(kPiSelectorStart), kPiUserCancelled);
    EXPECT_EQ(settings()->sunRadius, 38) << "the descriptor is not read";
  }
}

}  // namespace

}  // namespace corvantix::hosts
