/*
 * Builds the main dialog's template entirely at compile time. Small constexpr helpers turn a
 * control id into a ControlTemplate with the class and styles of one kind of control, and
 * kControls lists the results section by section. kMainDialog joins that list to the resource
 * name, title, frame styles and size, and mainDialogTemplate hands it out. Helpers and table rows
 * leave the rectangles empty, so nothing here decides where a control sits.
 */
#include "resources/ControlIds.h"
#include "resources/DialogTemplateSet.h"

namespace corvantix {
namespace {

using ui::ControlClass;
using ui::ControlTemplate;

// Hidden statics with a sunken edge: rectangles the dialog paints and hit-tests itself.
constexpr ControlTemplate placeholder(int16_t id) {
  // The absence of kStyleVisible is what keeps the control hidden. The empty braces are its
  // rectangle, and the member after that is left to its default; of all the rows, only the logo's
  // sets it.
  return {ControlClass::staticText, id, "", ui::kStyleSunkenEdge, {}};
}
// The field starts empty and is a tab stop, while the placeholders for the label and slider beside
// it are not, so this is the part of a slider row that the Tab key reaches.
constexpr ControlTemplate valueField(int16_t id) {
  return {
      ControlClass::edit, id, "", ui::kStyleVisible | ui::kStyleBorder | ui::kStyleAutoHScroll | ui::kStyleTabStop, {}};
}
// Common base of the icon buttons, swatches and check boxes. Without a style argument it gives a
// plain push button, as for Cancel and the hundred percent button. An ampersand in a caption marks
// the letter after it as the access key.
constexpr ControlTemplate button(int16_t id, const char* caption, uint32_t style = 0) {
  // The extra style is added to the common two and cannot remove them: OK ends up visible, a tab
  // stop and the default button.
  return {ControlClass::button, id, caption, ui::kStyleVisible | ui::kStyleTabStop | style, {}};
}
// Captions need not be unique: the info, zoom-in and presets page buttons all carry "+", so code
// has to tell them apart by id.
constexpr ControlTemplate iconButton(int16_t id, const char* caption) {
  return button(id, caption, ui::kStyleIconButton);
}
// Owner-drawn means that the button's face is left to the dialog's own painting, so the caption
// does not appear unless that code draws it.
constexpr ControlTemplate swatch(int16_t id) { return button(id, "&clr", ui::kStyleOwnerDraw); }
// The caption is empty because the wording belongs to a separate placeholder with its own id, such
// as kVorticesLabelId for kVorticesBoxId.
constexpr ControlTemplate checkBox(int16_t id) { return button(id, "", ui::kStyleAutoCheckBox); }
// Index 0 gives id 121 and index 24 gives 145, which is kLastMemoryDotId. An index of 25 would
// give 146, already taken by kGlueLabelId, so the row of dots cannot grow without new ids. The sum
// is an int, hence the conversion back to int16_t.
constexpr ControlTemplate memoryDot(int16_t index) { return placeholder(int16_t(kFirstMemoryDotId + index)); }
// The class is a parameter because the style list is a comboBoxEx and the glue list a plain
// comboBox; their styles are the same.
constexpr ControlTemplate dropDownList(ControlClass controlClass, int16_t id) {
  // A drop-down list lets the user pick an entry but not type one. The entries are not part of the
  // template, so they have to be added once the control exists.
  return {controlClass, id, "", ui::kStyleVisible | ui::kStyleTabStop | ui::kStyleDropDownList, {}};
}

// clang-format off
// A slider is its label, its placeholder and its value field.
constexpr ControlTemplate kControls[] = {
    // Sun
    placeholder(kSunRadiusLabelId), placeholder(kSunRadiusSliderId), valueField(kSunRadiusFieldId),
    placeholder(kSunColdHotLabelId), placeholder(kSunColdHotSliderId), valueField(kSunColdHotFieldId),
    placeholder(kSunSwirlCountLabelId), placeholder(kSunSwirlCountSliderId), valueField(kSunSwirlCountFieldId),
    placeholder(kSunSwirlSizeLabelId), placeholder(kSunSwirlSizeSliderId), valueField(kSunSwirlSizeFieldId),
    placeholder(kSunSmearLabelId), placeholder(kSunSmearSliderId), valueField(kSunSmearFieldId),
    placeholder(kSunDetailLabelId), placeholder(kSunDetailSliderId), valueField(kSunDetailFieldId),
    swatch(kSunColourId), checkBox(kVorticesBoxId), placeholder(kVorticesLabelId), checkBox(kMonopolesBoxId), placeholder(kMonopolesLabelId),
    dropDownList(ControlClass::comboBoxEx, kStyleComboId), placeholder(kStyleLabelId),
    // Flares
    placeholder(kFlareCountLabelId), placeholder(kFlareCountSliderId), valueField(kFlareCountFieldId),
    placeholder(kFlareRadiusLabelId), placeholder(kFlareRadiusSliderId), valueField(kFlareRadiusFieldId),
    placeholder(kFlareWidthLabelId), placeholder(kFlareWidthSliderId), valueField(kFlareWidthFieldId),
    placeholder(kFlareDetailLabelId), placeholder(kFlareDetailSliderId), valueField(kFlareDetailFieldId),
    placeholder(kFlareBrightnessLabelId), placeholder(kFlareBrightnessSliderId), valueField(kFlareBrightnessFieldId),
    swatch(kFlareColourId), placeholder(kFlaresPadId),
    // Spikes
    placeholder(kSpikeCountLabelId), placeholder(kSpikeCountSliderId), valueField(kSpikeCountFieldId),
    placeholder(kSpikeRadiusLabelId), placeholder(kSpikeRadiusSliderId), valueField(kSpikeRadiusFieldId),
    placeholder(kSpikeWidthLabelId), placeholder(kSpikeWidthSliderId), valueField(kSpikeWidthFieldId),
    placeholder(kSpikeBrightnessLabelId), placeholder(kSpikeBrightnessSliderId), valueField(kSpikeBrightnessFieldId),
    placeholder(kSpikeGammaLabelId), placeholder(kSpikeGammaSliderId), valueField(kSpikeGammaFieldId),
    placeholder(kSpikeDiffractionLabelId), placeholder(kSpikeDiffractionSliderId), valueField(kSpikeDiffractionFieldId),
    placeholder(kSpikeDetailLabelId), placeholder(kSpikeDetailSliderId), valueField(kSpikeDetailFieldId),
    swatch(kSpikeColourId), placeholder(kSpikesPadId),
    // Halo
    placeholder(kHaloRadiusLabelId), placeholder(kHaloRadiusSliderId), valueField(kHaloRadiusFieldId),
    placeholder(kHaloBrightnessLabelId), placeholder(kHaloBrightnessSliderId), valueField(kHaloBrightnessFieldId),
    swatch(kHaloColourId),
    // Glue
    placeholder(kGlueLabelId), dropDownList(ControlClass::comboBox, kGlueComboId), iconButton(kNextGlueId, "N"),
    // Bow
    placeholder(kBowRadiusLabelId), placeholder(kBowRadiusSliderId), valueField(kBowRadiusFieldId),
    placeholder(kBowWidthLabelId), placeholder(kBowWidthSliderId), valueField(kBowWidthFieldId),
    placeholder(kBowBrightnessLabelId), placeholder(kBowBrightnessSliderId), valueField(kBowBrightnessFieldId),
    placeholder(kBowSmearLabelId), placeholder(kBowSmearSliderId), valueField(kBowSmearFieldId),
    placeholder(kFlipLabelId), checkBox(kFlipBoxId),
    // Master brightness
    placeholder(kMasterBrightnessLabelId), placeholder(kMasterBrightnessSliderId), valueField(kMasterBrightnessFieldId),
    // Preview, its buttons and the status line
    placeholder(kPreviewAreaId), iconButton(kInfoId, "+"), iconButton(kZoomOutId, "-"), button(kHundredPercentId, "%"), iconButton(kZoomInId, "+"),
    iconButton(kPresetsPageId, "+"), placeholder(kStatusLineId),
    // Memory dots around their preview
    placeholder(kDotPreviewId),
    memoryDot(0), memoryDot(1), memoryDot(2), memoryDot(3), memoryDot(4),
    memoryDot(5), memoryDot(6), memoryDot(7), memoryDot(8), memoryDot(9),
    memoryDot(10), memoryDot(11), memoryDot(12), memoryDot(13), memoryDot(14),
    memoryDot(15), memoryDot(16), memoryDot(17), memoryDot(18), memoryDot(19),
    memoryDot(20), memoryDot(21), memoryDot(22), memoryDot(23), memoryDot(24),
    // Commands
    iconButton(kDiceId, "&Dice"), iconButton(kUndoId, "&Undo"), iconButton(kResetId, "Reset"), iconButton(kEcceId, "&Ecce"),
    iconButton(kLoadId, "&Load"), iconButton(kSaveId, "&Save"), iconButton(kPsdExportId, "&PSD"),
    button(kCancelId, "&Cancel"), button(kOkId, "&OK", ui::kStyleDefaultButton),
    {ControlClass::staticText, kLogoId, "", ui::kStyleVisible | ui::kStyleBitmap, {}, 241},
};
// clang-format on

constexpr ui::DialogTemplate kMainDialog{"DISSOLVESANSPARAM",
                                         "Corvantix",
                                         ui::kStyleCaption | ui::kStyleModalFrame | ui::kStyleStaticEdge,
                                         {0, 0, 638, 404},
                                         957,
                                         656,
                                         kControls};

}  // namespace

// The constant has static storage, so the reference stays valid for as long as the library is
// loaded, and each call returns the same object.
const ui::DialogTemplate& mainDialogTemplate() { return kMainDialog; }

}  // namespace corvantix
