// The command buttons clicked in the running dialog: what each does to the settings, the
// controls and the undo history.
#include <QComboBox>
#include <cstring>
#include <set>

#include "dialog/CommandButtons.h"
#include "dialog/DialogParts.h"
#include "settings/SettingsHistory.h"
#include "tests/dialog/FileDialogDriving.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

// The tests both read this field's text and type into it, so the id must stay that of the field
// showing sunRadius.
constexpr int32_t kSunRadiusField = 86;

// Compares the whole object byte for byte, so a moved undoIndex counts as a difference just as a
// changed snapshot does.
bool sameUndoRing(const UndoRing& a, const UndoRing& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The list counts its entries from 0 and the glue modes start at 1, so selection 18 is glue 19.
int32_t glueShown(ui::Dialog& dialog) { return ui::comboSelection(dialog, kGlueComboId) + 1; }

TEST_F(MainDialogTest, NextGlueStepsThroughTheModesAndFrom19BackTo1) {
  // An ordinary step, the last step before the end, and the wrap from 19 to 1.
  const struct { int32_t from, to; } cases[] = {{1, 2}, {18, 19}, {19, 1}};
  std::vector<Step> steps;
  for (const auto& c : cases)
    steps.push_back([c](ui::Dialog& dialog) {
      // Written straight into the settings, past the list, so the list can only show the right
      // mode afterwards if the click itself updates it.
      settings(SessionOf(dialog)).glue = c.from;
      click(dialog, kNextGlueId);
      EXPECT_EQ(settings(SessionOf(dialog)).glue, c.to) << c.from;
      EXPECT_EQ(glueShown(dialog), c.to) << "the glue list follows";
    });
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kOkId); });
  EXPECT_EQ(runDialog(steps), kPiNoError);
  // The last case wrapped from 19 to 1, and OK keeps that value.
  EXPECT_EQ(keptSettings().glue, 1);
}

TEST_F(MainDialogTest, EcceDrawsSeedsUpTo2047AndNamesThemRandom) {
  // The set drops repeated seeds and sorts the rest: its size counts distinct draws, and its first
  // and last elements are the smallest and largest seed.
  std::set<int32_t> seeds;
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         // A copy, because each click changes the live settings in place.
                         const SettingsRecord before = settings(SessionOf(dialog));
                         for (int press = 0; press < 400; ++press) {
                           click(dialog, kEcceId);
                           seeds.insert(settings(SessionOf(dialog)).randomSeed);
                         }
                         EXPECT_STREQ(settings(SessionOf(dialog)).settingsName, "random settings");
                         EXPECT_EQ(settings(SessionOf(dialog)).sunRadius, before.sunRadius) << "only the seed is drawn";
                         EXPECT_EQ(settings(SessionOf(dialog)).glue, before.glue);
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  // Stops the test here if nothing was collected, since begin and rbegin of an empty set must not
  // be dereferenced.
  ASSERT_FALSE(seeds.empty());
  EXPECT_GE(*seeds.begin(), 0);
  EXPECT_LE(*seeds.rbegin(), 2047);
  // Repeats are expected when 400 draws share 2048 values, so the bound sits far below 400 and
  // still catches a seed that hardly changes.
  EXPECT_GT(seeds.size(), 100u) << "every press draws afresh";
  // With even draws about half of the 400 land above 1024, so chance alone will practically never
  // fail this.
  EXPECT_GT(*seeds.rbegin(), 1024) << "the whole range is reached";
}

TEST_F(MainDialogTest, DiceRollsNewSettingsThatOneUndoTakesBack) {
  opening.glue = 7;
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
                         const SettingsRecord before = settings(SessionOf(dialog));
                         click(dialog, kDiceId);
                         // A reference to the live settings: once Undo is clicked it shows the
                         // restored values, so every check of the roll has to come before that
                         // click.
                         const SettingsRecord& rolled = settings(SessionOf(dialog));
                         EXPECT_STREQ(rolled.settingsName, "random settings");
                         EXPECT_EQ(rolled.flareDetail, 25);
                         EXPECT_EQ(rolled.glue, 7) << "Dice leaves the glue";
                         EXPECT_EQ(rolled.xCenter, before.xCenter) << "and the sun's place";
                         // One differing value is enough, because a single random value may happen
                         // to repeat the old one.
                         EXPECT_TRUE(rolled.sunRadius != before.sunRadius || rolled.spikeCount != before.spikeCount ||
                                     rolled.randomSeed != before.randomSeed);
                         EXPECT_EQ(fieldText(dialog, kSunRadiusField), std::to_string(rolled.sunRadius));
                         const UndoRing& ring = *SessionOf(dialog).run.undo;
                         // undoIndex is the slot of the state now in force, not of the next free
                         // one.
                         const SettingsRecord& newest = ring.slots[ring.undoIndex].snapshot;
                         EXPECT_EQ(newest.sunRadius, rolled.sunRadius) << "the roll is the newest undo state";
                         EXPECT_EQ(newest.randomSeed, rolled.randomSeed);

                         // The roll changed several values together, yet a single click has to
                         // bring them all back, in the settings and in the field.
                         click(dialog, kUndoId);
                         EXPECT_EQ(settings(SessionOf(dialog)).sunRadius, before.sunRadius);
                         EXPECT_EQ(settings(SessionOf(dialog)).randomSeed, before.randomSeed);
                         EXPECT_EQ(fieldText(dialog, kSunRadiusField), std::to_string(before.sunRadius));
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
}

TEST_F(MainDialogTest, ResetBringsTheDefaultsAsPlainSettings) {
  // These three values must differ from defaultSettings(), or the checks below would pass even if
  // Reset did nothing.
  opening.sunRadius = 3;
  opening.glue = 12;
  opening.spikeCount = 99;
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
                         click(dialog, kResetId);
                         const SettingsRecord defaults = defaultSettings();
                         EXPECT_EQ(settings(SessionOf(dialog)).sunRadius, defaults.sunRadius);
                         EXPECT_EQ(settings(SessionOf(dialog)).glue, defaults.glue);
                         EXPECT_EQ(settings(SessionOf(dialog)).spikeCount, defaults.spikeCount);
                         EXPECT_STREQ(settings(SessionOf(dialog)).settingsName, "plain settings");
                         EXPECT_EQ(fieldText(dialog, kSunRadiusField), std::to_string(defaults.sunRadius));
                         EXPECT_EQ(glueShown(dialog), defaults.glue);
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  // OK hands on the reset value, not the 3 the dialog opened with.
  EXPECT_EQ(keptSettings().sunRadius, defaultSettings().sunRadius);
}

// Buttons that change no settings leave the history as it was: a push would evict the older of
// its two states, and Undo would then bring back nothing.
TEST_F(MainDialogTest, InfoAndACancelledLoadTakeNoUndoStep) {
  opening.sunRadius = 10;
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
                         // Gives the history its two states, sunRadius 10 from the opening and 21
                         // from the typing.
                         typeInto(dialog, kSunRadiusField, "21");
                         ui::advanceVirtualClock(1000);
                       },
                       [&](ui::Dialog& dialog) {
                         // A copy is essential: a reference would compare the ring with itself and
                         // always match.
                         const UndoRing ring = *SessionOf(dialog).run.undo;
                         const int32_t rendersBefore = renders();
                         bool infoShown = false;
                         // Has to be set up before the click, which returns only after the box has
                         // closed; this callback is what closes it.
                         whenTitled("Info", [&](QWidget& box) {
                           infoShown = true;
                           box.close();
                         });
                         click(dialog, kInfoId);
                         EXPECT_TRUE(infoShown);
                         EXPECT_TRUE(sameUndoRing(*SessionOf(dialog).run.undo, ring)) << "info";

                         bool offered = false;
                         whenFileDialog([&](QFileDialog& fileDialog) {
                           // Stays false if a file dialog with another title appears, so the check
                           // after the click also proves which dialog Load opened.
                           offered = fileDialog.windowTitle() == "Open a settings file";
                           fileDialog.reject();
                         });
                         click(dialog, kLoadId);
                         EXPECT_TRUE(offered);
                         EXPECT_TRUE(sameUndoRing(*SessionOf(dialog).run.undo, ring)) << "cancelled load";
                         // Covers both buttons, as the count was taken before the first click.
                         EXPECT_EQ(renders(), rendersBefore);
                         EXPECT_EQ(settings(SessionOf(dialog)).sunRadius, 21);
                       },
                       [](ui::Dialog& dialog) {
                         // Had either button pushed a state, the ring would hold 21 twice and this
                         // click would leave sunRadius at 21.
                         click(dialog, kUndoId);
                         EXPECT_EQ(settings(SessionOf(dialog)).sunRadius, 10)
                             << "undo still returns to the opening state";
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().sunRadius, 10);
}

}  // namespace
}  // namespace corvantix::dialog
