/*
 * Pins down the dialog templates: their captions, sizes, styles, controls and pictures. The tests
 * find a template by name through named and a control by id through control, then compare the
 * fields with literal values. The main dialog is checked twice, once against the id groups listed
 * here and once against the control table that classifies and places its controls. Adding,
 * removing or restyling a main dialog control therefore means changing the template, the control
 * table and these groups together.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "dialog/ControlTable.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourcePictures.h"

namespace corvantix {
namespace {

using ui::ControlClass;

// Throwing makes a missing template fail the running test with its name, where dereferencing the
// null result would end the whole test program.
const ui::DialogTemplate& named(const char* name) {
  const ui::DialogTemplate* found = findDialogTemplate(name);
  if (!found) throw std::runtime_error(std::string("no template ") + name);
  return *found;
}

// Returns a pointer into the template's own list, or null when the id is absent, so tests assert
// on it before reading fields. With duplicate ids the first one wins.
const ui::ControlTemplate* control(const ui::DialogTemplate& dialog, int16_t id) {
  for (const ui::ControlTemplate& control : dialog.controls)
    if (control.id == id) return &control;
  return nullptr;
}

TEST(DialogTemplates, EveryNamedTemplateWithItsCaptionAndSize) {
  const struct {
    const char* name;
    const char* caption;
    int16_t width, height;
  } cases[] = {
      {"DISSOLVESANSPARAM", "Corvantix", 638, 404},
      {"ABOUTBOX", "About", 236, 107},
      {"RAZEV_INFO_BOX", "Info", 460, 284},
      {"MONDO_PROGRESS", "PSD file progress", 160, 40},
      {"FANCY_OPEN4", "", 453, 131},
      {"REFUSAL2", "Plug-in error", 230, 72},
  };
  for (const auto& c : cases) {
    const ui::DialogTemplate& dialog = named(c.name);
    EXPECT_STREQ(dialog.name, c.name);
    EXPECT_STREQ(dialog.caption, c.caption) << c.name;
    EXPECT_EQ(dialog.rect.width, c.width) << c.name;
    EXPECT_EQ(dialog.rect.height, c.height) << c.name;
  }
  // Lookup is case-sensitive and takes whole names only: REFUSAL is merely the start of REFUSAL2
  // and must not find it.
  EXPECT_EQ(findDialogTemplate("dissolvesansparam"), nullptr);
  EXPECT_EQ(findDialogTemplate(""), nullptr);
  EXPECT_EQ(findDialogTemplate("REFUSAL"), nullptr);
}

TEST(DialogTemplates, TheMainDialogIsAModalCaptionedWindowOf957By656) {
  const ui::DialogTemplate& dialog = named("DISSOLVESANSPARAM");
  // The client size is in pixels, while the 638 by 404 above is in dialog units. The two agree at
  // 1.5 and 1.625 pixels a unit: 638 × 1.5 = 957, and 404 × 1.625 = 656.5, of which 656 is kept.
  EXPECT_EQ(dialog.clientWidth, 957);
  EXPECT_EQ(dialog.clientHeight, 656);
  // Masking first means that all three bits must be set while other style bits may be present.
  EXPECT_EQ(dialog.style & (ui::kStyleCaption | ui::kStyleModalFrame | ui::kStyleStaticEdge),
            ui::kStyleCaption | ui::kStyleModalFrame | ui::kStyleStaticEdge);
  EXPECT_FALSE(dialog.style & ui::kStyleChild);
}

// The controls as the main dialog's tables list them, grouped by what the template makes of them.
const std::set<int16_t> kValueFields = {86, 85, 88, 87, 84, 89, 96, 99, 95, 111, 115, 80, 77,
                                        78, 79, 83, 81, 82, 90, 91, 92, 93, 94,  104, 108};
const std::set<int16_t> kIconButtons = {17, 23, 26, 29, 32, 33, 35, 72, 75, 116, 150, 117};
const std::set<int16_t> kSwatches = {7, 8, 9, 14};
const std::set<int16_t> kCheckBoxes = {48, 52, 105};
const std::set<int16_t> kPushButtons = {2, 3, 34};
// Static texts that the template keeps hidden. The set is filled by a lambda called on the spot,
// so that it can stay const although a loop adds the run of ids 121 to 145.
const std::set<int16_t> kPlaceholders = [] {
  std::set<int16_t> ids = {37,  39,  45,  43, 41, 47, 71, 98, 69,  110, 114, 13, 10,  11, 12,
                           51,  65,  67,  55, 57, 59, 61, 63, 103, 107,  // sliders
                           36,  38,  44,  42, 40, 46, 70, 97, 68,  109, 113, 4,  24,  15, 22,
                           50,  64,  66,  54, 56, 58, 60, 62, 102, 49,  53,  31, 146, 30, 76,  // labels
                           106, 100, 112, 18, 119};
  for (int16_t dot = 121; dot <= 145; ++dot) ids.insert(dot);
  return ids;
}();

TEST(DialogTemplates, TheMainDialogHoldsTheTablesControlsAndTheExportButton) {
  const ui::DialogTemplate& dialog = named("DISSOLVESANSPARAM");
  // The groups above hold 25 + 12 + 4 + 3 + 3 + 85 = 132 ids; the two combo boxes and the bitmap
  // bring that to 135.
  ASSERT_EQ(dialog.controls.size(), 134u + 1u);
  std::map<int16_t, const ui::ControlTemplate*> byId;
  // emplace refuses a key that is already there, so a repeated id fails here instead of hiding
  // behind the first control.
  for (const ui::ControlTemplate& control : dialog.controls) EXPECT_TRUE(byId.emplace(control.id, &control).second);

  const auto expectGroup = [&](const std::set<int16_t>& ids, ControlClass controlClass, uint32_t style, bool visible) {
    for (int16_t id : ids) {
      // The assertion must come before byId[id], which would insert a null pointer for an unknown
      // id. It leaves only the lambda, so the remaining groups are still checked.
      ASSERT_TRUE(byId.count(id)) << id;
      const ui::ControlTemplate& control = *byId[id];
      EXPECT_EQ(control.controlClass, controlClass) << id;
      // Asks only that the wanted bits are present. With style 0, as for the push buttons, this
      // always holds, and class and visibility do the checking.
      EXPECT_EQ(control.style & style, style) << id;
      EXPECT_EQ(bool(control.style & ui::kStyleVisible), visible) << id;
    }
  };
  expectGroup(kValueFields, ControlClass::edit, ui::kStyleBorder | ui::kStyleAutoHScroll, true);
  expectGroup(kIconButtons, ControlClass::button, ui::kStyleIconButton, true);
  expectGroup(kSwatches, ControlClass::button, ui::kStyleOwnerDraw, true);
  expectGroup(kCheckBoxes, ControlClass::button, ui::kStyleAutoCheckBox, true);
  expectGroup(kPushButtons, ControlClass::button, 0, true);
  expectGroup(kPlaceholders, ControlClass::staticText, ui::kStyleSunkenEdge, false);
  expectGroup({73}, ControlClass::comboBox, ui::kStyleDropDownList, true);
  expectGroup({101}, ControlClass::comboBoxEx, ui::kStyleDropDownList, true);
  expectGroup({25}, ControlClass::staticText, ui::kStyleBitmap, true);
  EXPECT_EQ(byId[25]->imageId, 241);
  // The ids are unique, the groups do not overlap and each member was looked up, so equal totals
  // mean that no control lies outside the groups. The 3 stands for ids 73, 101 and 25.
  EXPECT_EQ(kValueFields.size() + kIconButtons.size() + kSwatches.size() + kCheckBoxes.size() + kPushButtons.size() +
                kPlaceholders.size() + 3,
            dialog.controls.size());
}

TEST(DialogTemplates, MainDialogCaptions) {
  const ui::DialogTemplate& dialog = named("DISSOLVESANSPARAM");
  // An ampersand marks the letter after it as the access key, so it is part of the expected text.
  const std::pair<int16_t, const char*> captions[] = {
      {35, "&Load"}, {26, "&Save"}, {72, "&Dice"}, {75, "&Ecce"},  {29, "&Undo"}, {17, "Reset"}, {23, "N"},
      {33, "-"},     {32, "+"},     {34, "%"},     {2, "&Cancel"}, {3, "&OK"},    {7, "&clr"},   {14, "&clr"},
  };
  for (const auto& [id, caption] : captions) {
    ASSERT_NE(control(dialog, id), nullptr) << id;
    EXPECT_STREQ(control(dialog, id)->caption, caption) << id;
  }
  // Runs over all controls and tests both ways: OK must carry the default style, and nothing else
  // may.
  for (const ui::ControlTemplate& button : dialog.controls)
    EXPECT_EQ(bool(button.style & ui::kStyleDefaultButton), button.id == 3) << button.id;
}

// The template names the controls; the control table places every one of them, and nothing else.
TEST(DialogTemplates, TheMainTemplateAndTheControlTableNameTheSameControls) {
  using dialog::ControlKind;
  std::set<int32_t> templateIds, placedIds;
  for (const ui::ControlTemplate& control : named("DISSOLVESANSPARAM").controls) {
    templateIds.insert(control.id);
    // The kind comes from the control table, the class from the template; the switch states which
    // pairs belong together.
    const ControlKind kind = dialog::KindOf(control.id);
    switch (control.controlClass) {
      case ControlClass::edit: EXPECT_EQ(kind, ControlKind::ValueField) << control.id; break;
      case ControlClass::comboBox:
      case ControlClass::comboBoxEx: EXPECT_EQ(kind, ControlKind::ComboBox) << control.id; break;
      case ControlClass::button:
        // Buttons share one class and are told apart by style bits. Only one with none of the
        // three special styles reaches the last branch.
        if (control.style & ui::kStyleIconButton) {
          EXPECT_EQ(kind, ControlKind::IconButton) << control.id;
        } else if (control.style & ui::kStyleOwnerDraw) {
          EXPECT_EQ(kind, ControlKind::ColorSwatch) << control.id;
        } else if (control.style & ui::kStyleAutoCheckBox) {
          EXPECT_EQ(kind, ControlKind::CheckBox) << control.id;
        } else {
          // Id 34 is a plain button in the template, but the control table may give it another
          // kind.
          EXPECT_TRUE(kind == ControlKind::PushButton || control.id == 34) << control.id;
        }
        break;
      case ControlClass::staticText:
        // Hidden static texts stand in for several kinds, such as sliders and labels, so only two
        // kinds that have real controls of their own are ruled out.
        EXPECT_NE(kind, ControlKind::ValueField) << control.id;
        EXPECT_NE(kind, ControlKind::IconButton) << control.id;
        break;
    }
  }
  // Tries each id from 1 up to the limit, because a control placed by the table but absent from
  // the template can only be found this way.
  for (int32_t id = 1; id < kControlIdCount; ++id)
    if (dialog::LayoutRect(id)) placedIds.insert(id);
  EXPECT_EQ(templateIds, placedIds);
}

TEST(DialogTemplates, TheSmallDialogsControls) {
  const ui::DialogTemplate& open = named("FANCY_OPEN4");
  // Unlike the main dialog, this one is a child window, made to sit inside another.
  EXPECT_TRUE(open.style & ui::kStyleChild);
  ASSERT_NE(control(open, 1119), nullptr);
  ASSERT_NE(control(open, 123), nullptr);
  EXPECT_EQ(control(open, 1119)->rect.width, 300);
  EXPECT_EQ(control(open, 1119)->rect.height, 119);
  EXPECT_EQ(control(open, 123)->rect.x, 348);
  EXPECT_EQ(control(open, 123)->rect.y, 21);
  EXPECT_EQ(control(open, 123)->rect.width, 87);
  EXPECT_EQ(control(open, 123)->rect.height, 80);

  const ui::DialogTemplate& progress = named("MONDO_PROGRESS");
  // Ids are unique only within a template: 2 and 3 are texts here but Cancel and OK in the main
  // dialog.
  ASSERT_NE(control(progress, 2), nullptr);
  ASSERT_NE(control(progress, 3), nullptr);
  EXPECT_STREQ(control(progress, 2)->caption, "0%");
  EXPECT_STREQ(control(progress, 3)->caption, "Rendering...");
  EXPECT_EQ(control(progress, 2)->controlClass, ControlClass::staticText);

  const ui::DialogTemplate& about = named("ABOUTBOX");
  ASSERT_NE(control(about, 5), nullptr);
  EXPECT_STREQ(control(about, 5)->caption, "Visit Tawny Quince's website...");
  EXPECT_EQ(control(about, 5)->rect.x, 17);
  EXPECT_EQ(control(about, 5)->rect.y, 86);

  const ui::DialogTemplate& refusal = named("REFUSAL2");
  int buttons = 0;
  bool text = false;
  for (const ui::ControlTemplate& c : refusal.controls) {
    if (c.controlClass == ControlClass::button) ++buttons;
    // The message may sit in whichever control holds it, but must match to the last character. The
    // two literals are joined by the compiler into one sentence.
    text = text || std::string(c.caption) ==
                       "The filter cannot run because your paint program does not support enough of the "
                       "Photoshop 3.0 plug-in standard.";
  }
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(text);
  ASSERT_NE(control(refusal, 2), nullptr);  // Cancel, which Escape and the close box also send
  EXPECT_STREQ(control(refusal, 2)->caption, "Cancel");
}

// Every picture a template shows exists, and its rectangle holds it (within a pixel of rounding).
TEST(DialogTemplates, BitmapsFitTheirRectangles) {
  const std::pair<const char*, int32_t> pictures[] = {
      {"ABOUTBOX", 127}, {"ABOUTBOX", 131}, {"ABOUTBOX", 136}, {"RAZEV_INFO_BOX", 145}, {"REFUSAL2", 148}};
  for (const auto& [name, imageId] : pictures) {
    const ui::ControlTemplate* shown = nullptr;
    // Searches by picture number and bitmap style, so the test does not depend on the ids of the
    // picture controls.
    for (const ui::ControlTemplate& c : named(name).controls)
      if ((c.style & ui::kStyleBitmap) && c.imageId == imageId) shown = &c;
    ASSERT_NE(shown, nullptr) << name << " " << imageId;
    const ui::Picture picture = resourceBitmap(imageId);
    // Null pixels mean that the resource has no such picture, and comparing its size would then be
    // pointless.
    ASSERT_NE(picture.rgba, nullptr) << imageId;
    // A dialog unit is larger than a pixel, so whole units cannot hit each size exactly. At 1.5
    // pixels a unit, a picture 100 pixels wide needs 66.67 units, and 67 units give 100.5 pixels.
    EXPECT_NEAR(ui::dialogUnitsToPixelsX(shown->rect.width), picture.width, 1) << imageId;
    EXPECT_NEAR(ui::dialogUnitsToPixelsY(shown->rect.height), picture.height, 1) << imageId;
  }
}

}  // namespace
}  // namespace corvantix
