/*
 * Pins down the dialog's fixed tables from two sides. Some tests compare literal numbers for
 * chosen ids with what KindOf, LookupControl, LayoutRect, LabelText and EditedBy return; others
 * sweep the ids below kControlIdCount, or the rows of kSliderRows, for rules that tie entries to
 * one another. The last two set the slider ranges against the settings parameters, and the click
 * and undo rows against the controls they name. The tests share no state and need no running
 * dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "dialog/ClickCommands.h"
#include "dialog/ControlTable.h"
#include "dialog/DialogSession.h"
#include "dialog/LabelTexts.h"
#include "dialog/UndoSteps.h"
#include "settings/ParameterTable.h"

namespace corvantix::dialog {
namespace {

using K = ControlKind;

// A slider and its value field are two ids of one row, such as 37 with 86 and 107 with 108, and
// KindOf must tell them apart. The rows expecting none include a negative id, so KindOf has to
// answer for numbers outside the table as well.
TEST(ControlTable, KindsDeriveValueFieldsFromTheirSliders) {
  const struct {
    int32_t id;
    ControlKind kind;
  } cases[] = {
      {37, K::Slider},
      {86, K::ValueField},
      {107, K::Slider},
      {108, K::ValueField},
      {36, K::Label},
      {49, K::Label},
      {76, K::Label},
      {146, K::Label},
      {7, K::ColorSwatch},
      {14, K::ColorSwatch},
      {48, K::CheckBox},
      {105, K::CheckBox},
      {2, K::PushButton},
      {3, K::PushButton},
      {23, K::IconButton},
      {117, K::IconButton},
      {100, K::DirectionPad},
      {112, K::DirectionPad},
      {73, K::ComboBox},
      {101, K::ComboBox},
      {25, K::LogoImage},
      {121, K::MemoryDot},
      {145, K::MemoryDot},
      {119, K::DotPreview},
      // The preview area, the "%" button and the placeholder beside master brightness have no entry.
      {18, K::none},
      {34, K::none},
      {106, K::none},
      {0, K::none},
      {1, K::none},
      {199, K::none},
      {200, K::none},
      {-1, K::none},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOf(c.id), c.kind) << "id " << c.id;
}

// Both ids of a row lead to one entry: looking up 86 yields fieldId 86 and mainId 37 just as 37
// does. Code holding either id can therefore reach its partner without knowing which of the two it
// was given.
TEST(ControlTable, AValueFieldLooksUpItsSlidersEntry) {
  const ControlSpec slider = LookupControl(37), field = LookupControl(86);
  EXPECT_EQ(slider.kind, K::Slider);
  EXPECT_EQ(slider.fieldId, 86);
  EXPECT_EQ(slider.mainId, 37);
  EXPECT_EQ(slider.imageId, 101);
  EXPECT_EQ(slider.minValue, 0);
  EXPECT_EQ(slider.maxValue, 100);
  EXPECT_EQ(field.fieldId, slider.fieldId);
  EXPECT_EQ(field.mainId, slider.mainId);
}

// The defaults are values a caller can test: -1 stands for no partner or picture, and label index
// 0 has no text, so LabelText gives its placeholder for it. The range is 0 to 100 rather than
// empty.
TEST(ControlTable, IdsWithoutAnEntryGetTheDefaults) {
  for (int32_t id : {-5, -1, 0, 1, 18, 34, 106, 199, 200}) {
    const ControlSpec spec = LookupControl(id);
    EXPECT_EQ(spec.kind, K::none) << id;
    EXPECT_EQ(spec.fieldId, -1) << id;
    EXPECT_EQ(spec.mainId, -1) << id;
    EXPECT_EQ(spec.imageId, -1) << id;
    EXPECT_EQ(spec.markerId, -1) << id;
    EXPECT_EQ(spec.disabledImageId, -1) << id;
    EXPECT_EQ(spec.iconId, -1) << id;
    EXPECT_EQ(spec.labelIndex, 0) << id;
    EXPECT_EQ(spec.minValue, 0) << id;
    EXPECT_EQ(spec.maxValue, 100) << id;
  }
}

TEST(ControlTable, PicturesOfPadsButtonsAndLabels) {
  EXPECT_EQ(LookupControl(100).imageId, 156);
  EXPECT_EQ(LookupControl(112).markerId, 122);
  EXPECT_EQ(LookupControl(36).mainId, -1);  // labels and swatches own no entry
  EXPECT_EQ(LookupControl(7).mainId, -1);
  const std::pair<int32_t, int32_t> icons[] = {{17, 225}, {23, 231}, {26, 241}, {29, 242},  {32, 5},    {33, 169},
                                               {35, 240}, {72, 237}, {75, 186}, {116, 235}, {150, 236}, {117, 232}};
  for (const auto& [id, icon] : icons) EXPECT_EQ(LookupControl(id).iconId, icon) << id;
  for (int32_t id = 0; id < kControlIdCount; ++id) EXPECT_EQ(LookupControl(id).disabledImageId, -1) << id;
}

// Having a place and having a kind are separate matters. Ids 0, 18, 34 and 106 have rectangles
// here although KindOf reports none for them, so a missing kind must not be read as a missing
// rectangle.
TEST(ControlTable, LayoutRectangles) {
  const struct {
    int32_t id;
    ClientRect rect;
  } cases[] = {
      {0, {0, 0, 957, 656}},       {37, {113, 19, 248, 31}},    {86, {256, 15, 280, 29}},
      {36, {74, 19, 104, 35}},     {24, {74, 357, 105, 371}},   {58, {703, 457, 733, 473}},
      {59, {742, 457, 877, 469}},  {92, {885, 454, 909, 468}},  {106, {703, 570, 733, 586}},
      {18, {420, -1, 942, 376}},   {34, {664, 388, 699, 407}},  {49, {315, 109, 380, 122}},
      {101, {113, 151, 247, 167}}, {121, {402, 449, 414, 461}}, {133, {449, 581, 461, 593}},
      {145, {518, 472, 530, 484}}, {119, {419, 460, 515, 556}}, {117, {592, 607, 654, 638}},
      {25, {14, 609, 46, 641}},    {3, {875, 607, 937, 638}},
  };
  for (const auto& c : cases) {
    // ASSERT, not EXPECT, since the next line dereferences the optional; a missing rectangle ends
    // the test here.
    ASSERT_TRUE(LayoutRect(c.id).has_value()) << c.id;
    EXPECT_EQ(*LayoutRect(c.id), c.rect) << "id " << c.id;
  }
  for (int32_t id : {-1, 1, 5, 120, 199, 200}) EXPECT_FALSE(LayoutRect(id).has_value()) << id;
}

TEST(ControlTable, SizesOfEachKind) {
  const struct {
    ControlKind kind;
    int32_t width, height;
  } sizes[] = {{K::Slider, 135, 12},      {K::ValueField, 24, 14}, {K::ColorSwatch, 20, 20},
               {K::DirectionPad, 85, 85}, {K::MemoryDot, 12, 12},  {K::CheckBox, 14, 14}};
  // The count keeps the sweep from passing without having looked at anything: it must reach 25 +
  // 25 + 4 + 2 + 25 + 3 = 84, in the order of the sizes above.
  int counted = 0;
  for (int32_t id = 1; id < kControlIdCount; ++id)
    for (const auto& size : sizes)
      if (KindOf(id) == size.kind) {
        ++counted;
        EXPECT_EQ(LayoutRect(id)->width(), size.width) << id;
        EXPECT_EQ(LayoutRect(id)->height(), size.height) << id;
      }
  EXPECT_EQ(counted, 25 + 25 + 4 + 2 + 25 + 3);
}

TEST(ControlTable, EverySliderSharesARowWithItsFieldAndLabel) {
  // Traced for slider 37: its top 19 less the field's top 15 is 4, the field's left 256 is the
  // slider's right 248 plus 8, and label 36 starts at 74 on the slider's top.
  for (const SliderRow& row : kSliderRows) {
    EXPECT_GE(row.sliderRect.top - row.fieldRect.top, 3) << row.sliderId;
    EXPECT_LE(row.sliderRect.top - row.fieldRect.top, 4) << row.sliderId;
    EXPECT_EQ(row.fieldRect.left, row.sliderRect.right + 8) << row.sliderId;
    if (row.labelId < 0) continue;
    EXPECT_EQ(row.labelRect.top, row.sliderRect.top) << row.sliderId;
    EXPECT_EQ(row.labelRect.left, row.sliderRect.left < 400 ? 74 : 703) << row.sliderId;
  }
}

TEST(ControlTable, TracksFollowTheSections) {
  for (const SliderRow& row : kSliderRows) {
    const bool olive =
        row.section == Section::sun || row.section == Section::spikes || row.section == Section::masterBrightness;
    EXPECT_EQ(row.trackId, olive ? 101 : 102) << row.sliderId;
  }
}

// A text is found in two steps, from the id to its labelIndex and from there to the string. The
// swatches take part too, because their text is the prompt handed to the host's colour picker.
TEST(ControlTable, LabelTexts) {
  const std::pair<int32_t, std::string_view> labels[] = {
      {36, "Radius"},
      {38, "Cold/hot"},
      {44, "Swirl count"},
      {42, "Swirl size"},
      {40, "Smear"},
      {46, "Detail"},
      {70, "Count"},
      {97, "Radius"},
      {68, "Width"},
      {109, "Detail"},
      {113, "Brightness"},
      {4, "Count"},
      {24, "Radius"},
      {15, "Width"},
      {22, "Brightness"},
      {50, "Gamma"},
      {64, "Diffraction"},
      {66, "Detail"},
      {54, "Radius"},
      {56, "Brightness"},
      {58, "Radius"},
      {60, "Width"},
      {62, "Brightness"},
      {102, "Smear"},
      {49, "Vortices"},
      {53, "Monopoles"},
      {31, "Style"},
      {146, "Glue"},
      {30, "Flip"},
      {7, "Choose the sun color."},
      {8, "Choose the flare color."},
      {9, "Choose the halo color."},
      {14, "Choose the spike color."},
  };
  for (const auto& [id, text] : labels) EXPECT_EQ(LabelText(LookupControl(id).labelIndex), text) << id;
  for (int32_t index : {-1, 0, 1, 2, 20, 29, 33, 42, 1000}) EXPECT_EQ(LabelText(index), "-undef string-") << index;
}

TEST(ControlTable, OnlyVorticesAndMonopolesAreLeftAligned) {
  std::set<int32_t> leftAligned;
  // A label has no number range, so its minValue carries the alignment. The kind is tested first
  // because in a slider's entry the same member is the lower bound.
  for (int32_t id = 0; id < kControlIdCount; ++id)
    if (KindOf(id) == K::Label && LookupControl(id).minValue == kLabelLeftAligned) leftAligned.insert(id);
  EXPECT_EQ(leftAligned, (std::set<int32_t>{49, 53}));
}

// The crossing is what the table must hold: each pad edits the vector named after the other pad's
// section. Swapping the pointers to match the section names would change what both pads do.
TEST(ControlTable, TheFlaresPadSetsTheSpikeVectorAndTheSpikesPadTheFlareVector) {
  const EditedSettings flaresPad = EditedBy(100), spikesPad = EditedBy(112);
  const auto sectionOf = [](int32_t id) {
    return std::ranges::find(kControlRows, int16_t(id), &ControlRow::id)->section;
  };
  EXPECT_EQ(sectionOf(100), Section::flares);
  EXPECT_EQ(sectionOf(112), Section::spikes);
  EXPECT_EQ(flaresPad.vector[0], &SettingsRecord::spikeX);
  EXPECT_EQ(flaresPad.vector[1], &SettingsRecord::spikeY);
  EXPECT_EQ(flaresPad.vector[2], &SettingsRecord::spikeZ);
  EXPECT_EQ(spikesPad.vector[0], &SettingsRecord::flareX);
  EXPECT_EQ(spikesPad.vector[1], &SettingsRecord::flareY);
  EXPECT_EQ(spikesPad.vector[2], &SettingsRecord::flareZ);
}

TEST(ControlTable, EachEditedSettingHasOneControl) {
  const std::pair<int32_t, int32_t SettingsRecord::*> samples[] = {
      {37, &SettingsRecord::sunRadius},
      {65, &SettingsRecord::spikeDiffraction},
      {107, &SettingsRecord::masterBrightness},
      {48, &SettingsRecord::vortices},
      {105, &SettingsRecord::flipBow},
      {101, &SettingsRecord::sunType},
      {73, &SettingsRecord::glue},
  };
  for (const auto& [id, setting] : samples) EXPECT_EQ(EditedBy(id).value, setting) << id;
  EXPECT_EQ(EditedBy(9).colour[0], &SettingsRecord::haloRed);
  EXPECT_EQ(EditedBy(14).colour[2], &SettingsRecord::spikeBlue);
  EXPECT_EQ(EditedBy(86).value, nullptr);  // the slider edits it, not its field

  // A vector and a pairwise comparison, because pointers to members can be compared for equality
  // but have no order, which a std::set would need.
  std::vector<int32_t SettingsRecord::*> values;
  for (int32_t id = 0; id < kControlIdCount; ++id)
    if (EditedBy(id).value) values.push_back(EditedBy(id).value);
  EXPECT_EQ(values.size(), size_t(25 + 3 + 2));
  for (size_t i = 0; i < values.size(); ++i)
    for (size_t j = i + 1; j < values.size(); ++j) EXPECT_NE(values[i], values[j]);
}

TEST(ControlTable, EachSliderOffersTheRangeOfItsSettingsParameter) {
  for (const SliderRow& row : kSliderRows) {
    // The row's pointer to member is the key that joins the two tables, so a slider finds its
    // parameter by the setting it edits and not by name or position.
    const auto parameter = std::ranges::find_if(
        kSettingsParameters, [&](const SettingsParameter& p) { return p.field == SettingsField{row.setting}; });
    ASSERT_NE(parameter, kSettingsParameters.end()) << row.sliderId;
    for (const int32_t id : {int32_t(row.sliderId), int32_t(row.fieldId)}) {
      EXPECT_EQ(LookupControl(id).minValue, parameter->range.low) << parameter->name;
      EXPECT_EQ(LookupControl(id).maxValue, parameter->range.high) << parameter->name;
    }
  }
}

// The click and undo tables name their controls by id: each id must be a placed control of the
// kind its row expects, and every button must do something when clicked.
TEST(ControlTable, TheClickAndUndoTablesNamePlacedControlsOfTheirKind) {
  // Collects the ids that have a row of their own. A row with a negative id serves a whole kind
  // and is handled further down.
  std::set<int32_t> clickable;
  for (const ClickRow& row : ClickCommands()) {
    if (row.id < 0) continue;
    EXPECT_TRUE(LayoutRect(row.id)) << row.id;
    EXPECT_EQ(KindOf(row.id), row.kind) << row.id;
    EXPECT_TRUE(clickable.insert(row.id).second) << "two rows for " << row.id;
  }
  for (int32_t id = 1; id < kControlIdCount; ++id) {
    const ControlKind kind = KindOf(id);
    // True when a row serves this kind as a whole. Such a kind must have no id with its own row,
    // so that a click does not match two rows; an icon button needs a row of its own.
    const bool kindWide =
        std::ranges::any_of(ClickCommands(), [&](const ClickRow& row) { return row.id < 0 && row.kind == kind; });
    if (kind == K::IconButton) {
      EXPECT_TRUE(clickable.contains(id)) << "a button without a command: " << id;
    }
    if (kindWide) {
      EXPECT_FALSE(clickable.contains(id)) << id << " is served by its kind's row";
    }
  }
  DialogSession noDialog{};  // these ids need nothing of a running dialog
  for (const ControlId id : kWithoutUndo) {
    EXPECT_TRUE(LayoutRect(id)) << id;
    // A push button may be listed here without a row in the click table; another id needs one.
    EXPECT_TRUE(clickable.contains(id) || KindOf(id) == K::PushButton) << id;
    EXPECT_EQ(UndoStepFor(noDialog, id), UndoStep::none) << id;
  }
}

}  // namespace
}  // namespace corvantix::dialog
