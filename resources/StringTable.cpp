/*
 * Builds the tooltip texts of the dialog's controls and hands them out by string id. Three
 * constant sources feed it: slider topics that are expanded into three texts each, one text shared
 * by the memory dots, and a table of finished texts. composeTooltips merges them into one array
 * indexed by control id. resourceString runs it on first use, keeps the result in a function-local
 * static and answers with views into it. A control that none of the sources names keeps an empty
 * string, so the caller cannot tell it from an id out of range.
 */
#include "resources/StringTable.h"

#include <array>
#include <string>
#include <utility>

#include "resources/ControlIds.h"

namespace corvantix {
namespace {

// A slider, its value field and its label share what they are about.
struct SliderTopic {
  // The ids serve directly as indices into the text array, whose operator[] does not check them,
  // so each must lie from 0 to kControlIdCount - 1. The subject carries no closing full stop,
  // because the endings added to it begin with a full stop or a comma.
  ControlId sliderId, fieldId, labelId;
  std::string_view subject;
};

// clang-format off
constexpr SliderTopic kSliderTopics[] = {
    {kSunRadiusSliderId, kSunRadiusFieldId, kSunRadiusLabelId, "Sun radius: the size of the sun's disc"},
    {kSunColdHotSliderId, kSunColdHotFieldId, kSunColdHotLabelId, "Cold/hot: the temperature of the sun's colours; 50 is neutral, less is cooler, more is hotter"},
    {kSunSwirlCountSliderId, kSunSwirlCountFieldId, kSunSwirlCountLabelId, "Swirl count: how many swirls twist the sun's surface"},
    {kSunSwirlSizeSliderId, kSunSwirlSizeFieldId, kSunSwirlSizeLabelId, "Swirl size: how large each swirl on the sun's surface is"},
    {kSunSmearSliderId, kSunSmearFieldId, kSunSmearLabelId, "Smear: how strongly the swirls drag the sun's surface along"},
    {kSunDetailSliderId, kSunDetailFieldId, kSunDetailLabelId, "Detail: how fine the grain of the sun's surface is"},
    {kFlareCountSliderId, kFlareCountFieldId, kFlareCountLabelId, "Flare count: how many flare wedges fan out from the sun"},
    {kFlareRadiusSliderId, kFlareRadiusFieldId, kFlareRadiusLabelId, "Flare radius: how far the flares reach"},
    {kFlareWidthSliderId, kFlareWidthFieldId, kFlareWidthLabelId, "Flare width: how wide each flare wedge is"},
    {kFlareDetailSliderId, kFlareDetailFieldId, kFlareDetailLabelId, "Flare detail: how fine the streaks inside the flares are"},
    {kFlareBrightnessSliderId, kFlareBrightnessFieldId, kFlareBrightnessLabelId, "Flare brightness: how brightly the flares shine"},
    {kSpikeCountSliderId, kSpikeCountFieldId, kSpikeCountLabelId, "Spike count: how many diffraction spikes radiate from the sun"},
    {kSpikeRadiusSliderId, kSpikeRadiusFieldId, kSpikeRadiusLabelId, "Spike radius: how long the spikes are"},
    {kSpikeWidthSliderId, kSpikeWidthFieldId, kSpikeWidthLabelId, "Spike width: how thick the spikes are"},
    {kSpikeBrightnessSliderId, kSpikeBrightnessFieldId, kSpikeBrightnessLabelId, "Spike brightness: how brightly the spikes shine"},
    {kSpikeGammaSliderId, kSpikeGammaFieldId, kSpikeGammaLabelId, "Spike gamma: how quickly the spikes fade towards their tips"},
    {kSpikeDiffractionSliderId, kSpikeDiffractionFieldId, kSpikeDiffractionLabelId, "Spike diffraction: how strongly the spikes split into rainbow colours"},
    {kSpikeDetailSliderId, kSpikeDetailFieldId, kSpikeDetailLabelId, "Spike detail: how fine the flicker along the spikes is"},
    {kHaloRadiusSliderId, kHaloRadiusFieldId, kHaloRadiusLabelId, "Halo radius: the size of the glow around the sun"},
    {kHaloBrightnessSliderId, kHaloBrightnessFieldId, kHaloBrightnessLabelId, "Halo brightness: how bright the glow around the sun is"},
    {kBowRadiusSliderId, kBowRadiusFieldId, kBowRadiusLabelId, "Bow radius: the size of the rainbow ring around the sun"},
    {kBowWidthSliderId, kBowWidthFieldId, kBowWidthLabelId, "Bow width: how broad the rainbow ring is"},
    {kBowBrightnessSliderId, kBowBrightnessFieldId, kBowBrightnessLabelId, "Bow brightness: how bright the rainbow ring is"},
    {kBowSmearSliderId, kBowSmearFieldId, kBowSmearLabelId, "Bow smear: how softly the rainbow's colours run into each other"},
    {kMasterBrightnessSliderId, kMasterBrightnessFieldId, kMasterBrightnessLabelId, "Master brightness: the brightness of the whole sun, every part together"},
};

// Covers empty, full and temporary dots in one wording, because the text is composed once and
// cannot follow the state of a dot.
constexpr std::string_view kMemoryDotText =
    "Memory dot: click an empty dot to store the current settings in it, a full one to bring them back. "
    "Right-click empties it; Ctrl-click makes it temporary (square), to be reused. Orange marks the settings on screen.";

// Complete texts, used exactly as written, for controls that fit neither the slider pattern nor
// the memory dots. A control that gets no row here and no other source shows up as an empty text,
// not as an error. A label has its own row beside its box or list, since its wording has to point
// the user to the neighbouring control.
constexpr std::pair<ControlId, std::string_view> kControlTexts[] = {
    {kSunColourId, "Sun colour: click to choose the colour of the sun's body; the preview follows at once."},
    {kFlareColourId, "Flare colour: click to choose the colour of the flares; the preview follows at once."},
    {kSpikeColourId, "Spike colour: click to choose the colour of the spikes; the preview follows at once."},
    {kHaloColourId, "Halo colour: click to choose the colour of the glow around the sun; the preview follows at once."},
    {kVorticesBoxId, "Vortices: tick to curl the swirls on the sun's surface into whirlpools."},
    {kVorticesLabelId, "Vortices: tick the box to curl the swirls on the sun's surface into whirlpools."},
    {kMonopolesBoxId, "Monopoles: tick to make the swirls stream out of their centres instead of around them."},
    {kMonopolesLabelId, "Monopoles: tick the box to make the swirls stream out of their centres instead of around them."},
    {kStyleComboId, "Style of the sun's body: normal (a turbulent, textured surface), flat (a plain disc) or eclipse "
          "(a black disc before the glow). Click to pick one."},
    {kStyleLabelId, "Style of the sun's body: normal, flat or eclipse. Pick one in the list at the right."},
    {kFlaresPadId, "Tilt of the flares: drag inside the pad to lean the flares that way; the blue dot shows where they "
          "point, and the centre points straight out of the picture. Hold Ctrl while dragging to snap back to "
          "the centre."},
    {kSpikesPadId, "Tilt of the spikes: drag inside the pad to lean the spikes that way; the blue dot shows where they "
          "point, and the centre points straight out of the picture. Hold Ctrl while dragging to snap back to "
          "the centre."},
    {kGlueComboId, "Glue: how the sun's light is combined with your picture, such as normal, screen or add. Click to "
         "pick one. Not available for 32-bit pictures."},
    {kGlueLabelId, "Glue: how the sun's light is combined with your picture. Pick a mode in the list at the right."},
    {kNextGlueId, "Next glue: click to try the next way of combining the sun with your picture; after the last one "
         "it starts again at the first."},
    {kFlipBoxId, "Flip: tick to reverse the order of the rainbow's colours."},
    {kFlipLabelId, "Flip: tick the box at the right to reverse the order of the rainbow's colours."},
    {kPreviewAreaId, "Preview of your picture with the sun. Click to put the sun's centre there. When zoomed in, drag to "
         "look around; a click without dragging still places the sun."},
    {kInfoId, "Quick reference: click to open a card that explains every part of this dialog."},
    {kZoomOutId, "Zoom out: show more of your picture in the preview."},
    {kHundredPercentId, "The preview's zoom. Click to see your picture at 100 %, pixel for pixel; then drag the preview to "
         "look around."},
    {kZoomInId, "Zoom in: show your picture larger in the preview; then drag the preview to look around."},
    {kPresetsPageId, "Presets page: click to choose a folder of settings files and write an HTML page that shows each of "
          "them with its picture."},
    {kStatusLineId, "The name of the current settings: the file you loaded or saved, the memory dot you recalled, or "
         "what made them."},
    {kDotPreviewId, "Memory-dot preview: shows the dot under the pointer. Click to bring that dot's settings back; "
          "right-click to write an HTML page of all memory dots."},
    {kDiceId, "Dice: click for a whole new sun made of random settings. Undo brings the previous ones back."},
    {kUndoId, "Undo: click to go back to the settings before the last change; click again to redo it."},
    {kResetId, "Reset: click to bring every control back to its default value."},
    {kEcceId, "New seed: click to keep every setting but reshuffle the random texture, flares and spikes."},
    {kLoadId, "Load: click to open a settings file (.r4u); the open dialog shows the picture of each file."},
    {kSaveId, "Save: click to write the current settings and a picture of the preview to a settings file (.r4u)."},
    {kPsdExportId, "Export: click to render your picture with the sun at full size and save it as a layered Photoshop "
          "file (.psd)."},
    {kCancelId, "Cancel: close the dialog and leave your picture as it was. Esc does the same."},
    {kOkId, "OK: close the dialog and paint the sun into your picture. Enter does the same."},
    {kLogoId, "About Corvantix: click to see who made it and to visit the maker's website."},
};
// clang-format on

using TooltipTexts = std::array<std::string, kControlIdCount>;

// Fills the array in three passes, from the slider topics, the memory dots and the single texts.
// The strings own their characters, and those built from a topic exist nowhere else, so the array
// has to outlive every view given out. Any of the allocations may throw; resourceString handles
// that.
TooltipTexts composeTooltips() {
  TooltipTexts texts;
  for (const SliderTopic& topic : kSliderTopics) {
    // A string_view cannot be joined to a literal with +, so the subject becomes a std::string
    // once and serves all three texts.
    const std::string subject(topic.subject);
    // The three endings differ because the controls behave differently: the slider updates the
    // preview on release, the field after a pause. The field's ending is the longest at 96
    // characters, so a subject of up to 163 keeps all three texts within the 259 of
    // kMaxResourceStringLength.
    texts[topic.sliderId] = subject +
                            ". Drag the knob, 0 at the left to 100 at the right; the preview follows when "
                            "you let go.";
    texts[topic.fieldId] = subject +
                           ", from 0 to 100. Type a number: the slider moves at once and the preview "
                           "follows a second later.";
    texts[topic.labelId] = subject + ". Drag the slider at the right or type a number in the box beside it.";
  }
  // Both ends are included, so the dots' ids must be consecutive, with no other control's id
  // between them.
  for (int16_t id = kFirstMemoryDotId; id <= kLastMemoryDotId; ++id) texts[id] = kMemoryDotText;
  // This pass comes last, so a row whose id already has a text replaces it, and of two rows with
  // the same id the later one wins.
  for (const auto& [id, text] : kControlTexts) texts[id] = text;
  return texts;
}

}  // namespace

// The view stays valid after the call because it points into a static array that is never changed
// once built. Callers must not free it.
std::string_view resourceString(int32_t id) {
  try {
    // Built by the first call, whatever id it asks for, and by one thread only if several arrive
    // together. If composing throws, the static counts as uninitialised and the next call tries
    // again.
    static const TooltipTexts texts = composeTooltips();
    const int32_t controlId = id - kTooltipStringBase;
    // With the base of 700, id 700 is control 0 and id 712 is control 12, while id 699 gives -1
    // and is turned away here. The upper test stops at 700 + kControlIdCount, the first id past
    // the array.
    if (controlId < 0 || controlId >= kControlIdCount) return {};
    return texts[controlId];
  } catch (...) {  // out of memory while composing: no texts, hence no tooltips
    // Catching here keeps the exception from reaching the caller, who sees the same empty view as
    // for an id without a text.
    return {};
  }
}

}  // namespace corvantix
