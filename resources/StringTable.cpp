/*
 * Supplies the tooltip text for a control, looked up by string number. The first lookup composes
 * the whole table: three texts for every slider from one shared subject, one common text for the
 * memory dots, and ready-made texts for the remaining controls. The table is then kept and not
 * changed again, so later lookups only subtract the base, check the range and return a view. A
 * number without a text yields an empty view, whether it lies outside the table or in a gap within
 * it.
 */
#include "resources/StringTable.h"

#include <array>
#include <string>
#include <utility>

namespace corvantix {
namespace {

// A slider, its value field and its label share what they are about.
struct SliderTopic {
  // These are control ids from MainDialogTemplate.cpp, where the same three stand in the order
  // label, slider, field. They also serve as indices into the tooltip array, so they have to stay
  // below kTooltipIdCount.
  int16_t sliderId, fieldId, labelId;  // labelId -1: the slider has no label of its own
  // The start of a sentence, without a closing full stop: composeTooltips continues it with either
  // a full stop or a comma.
  std::string_view subject;
};

// clang-format off
constexpr SliderTopic kSliderTopics[] = {
    {37, 86, 36, "Sun radius: the size of the sun's disc"},
    {39, 85, 38, "Cold/hot: the temperature of the sun's colours; 50 is neutral, less is cooler, more is hotter"},
    {45, 88, 44, "Swirl count: how many swirls twist the sun's surface"},
    {43, 87, 42, "Swirl size: how large each swirl on the sun's surface is"},
    {41, 84, 40, "Smear: how strongly the swirls drag the sun's surface along"},
    {47, 89, 46, "Detail: how fine the grain of the sun's surface is"},
    {71, 96, 70, "Flare count: how many flare wedges fan out from the sun"},
    {98, 99, 97, "Flare radius: how far the flares reach"},
    {69, 95, 68, "Flare width: how wide each flare wedge is"},
    {110, 111, 109, "Flare detail: how fine the streaks inside the flares are"},
    {114, 115, 113, "Flare brightness: how brightly the flares shine"},
    {13, 80, 4, "Spike count: how many diffraction spikes radiate from the sun"},
    {10, 77, 24, "Spike radius: how long the spikes are"},
    {11, 78, 15, "Spike width: how thick the spikes are"},
    {12, 79, 22, "Spike brightness: how brightly the spikes shine"},
    {51, 83, 50, "Spike gamma: how quickly the spikes fade towards their tips"},
    {65, 81, 64, "Spike diffraction: how strongly the spikes split into rainbow colours"},
    {67, 82, 66, "Spike detail: how fine the flicker along the spikes is"},
    {55, 90, 54, "Halo radius: the size of the glow around the sun"},
    {57, 91, 56, "Halo brightness: how bright the glow around the sun is"},
    {59, 92, 58, "Bow radius: the size of the rainbow ring around the sun"},
    {61, 93, 60, "Bow width: how broad the rainbow ring is"},
    {63, 94, 62, "Bow brightness: how bright the rainbow ring is"},
    {103, 104, 102, "Bow smear: how softly the rainbow's colours run into each other"},
    {107, 108, 106, "Master brightness: the brightness of the whole sun, every part together"},
};

// One text for all 25 dots, so it has to describe empty, full and temporary dots alike.
constexpr std::string_view kMemoryDotText =
    "Memory dot: click an empty dot to store the current settings in it, a full one to bring them back. "
    "Right-click empties it; Ctrl-click makes it temporary (square), to be reused. Orange marks the settings on screen.";

// Complete texts, used as they stand. Where a control has a separate label, both have an entry,
// worded for what is under the pointer: 48 is the box itself, 49 tells the user to tick the box.
// Some mention a neighbour's position, such as "the list at the right", so moving controls in the
// dialog can make them untrue.
constexpr std::pair<int16_t, std::string_view> kControlTexts[] = {
    {7, "Sun colour: click to choose the colour of the sun's body; the preview follows at once."},
    {8, "Flare colour: click to choose the colour of the flares; the preview follows at once."},
    {14, "Spike colour: click to choose the colour of the spikes; the preview follows at once."},
    {9, "Halo colour: click to choose the colour of the glow around the sun; the preview follows at once."},
    {48, "Vortices: tick to curl the swirls on the sun's surface into whirlpools."},
    {49, "Vortices: tick the box to curl the swirls on the sun's surface into whirlpools."},
    {52, "Monopoles: tick to make the swirls stream out of their centres instead of around them."},
    {53, "Monopoles: tick the box to make the swirls stream out of their centres instead of around them."},
    {101, "Style of the sun's body: normal (a turbulent, textured surface), flat (a plain disc) or eclipse "
          "(a black disc before the glow). Click to pick one."},
    {31, "Style of the sun's body: normal, flat or eclipse. Pick one in the list at the right."},
    {100, "Tilt of the flares: drag inside the pad to lean the flares that way; the blue dot shows where they "
          "point, and the centre points straight out of the picture. Hold Ctrl while dragging to snap back to "
          "the centre."},
    {112, "Tilt of the spikes: drag inside the pad to lean the spikes that way; the blue dot shows where they "
          "point, and the centre points straight out of the picture. Hold Ctrl while dragging to snap back to "
          "the centre."},
    {73, "Glue: how the sun's light is combined with your picture, such as normal, screen or add. Click to "
         "pick one. Not available for 32-bit pictures."},
    {146, "Glue: how the sun's light is combined with your picture. Pick a mode in the list at the right."},
    {23, "Next glue: click to try the next way of combining the sun with your picture; after the last one "
         "it starts again at the first."},
    {105, "Flip: tick to reverse the order of the rainbow's colours."},
    {30, "Flip: tick the box at the right to reverse the order of the rainbow's colours."},
    {18, "Preview of your picture with the sun. Click to put the sun's centre there. When zoomed in, drag to "
         "look around; a click without dragging still places the sun."},
    {116, "Quick reference: click to open a card that explains every part of this dialog."},
    {33, "Zoom out: show more of your picture in the preview."},
    {34, "The preview's zoom. Click to see your picture at 100 %, pixel for pixel; then drag the preview to "
         "look around."},
    {32, "Zoom in: show your picture larger in the preview; then drag the preview to look around."},
    {150, "Presets page: click to choose a folder of settings files and write an HTML page that shows each of "
          "them with its picture."},
    {76, "The name of the current settings: the file you loaded or saved, the memory dot you recalled, or "
         "what made them."},
    {119, "Memory-dot preview: shows the dot under the pointer. Click to bring that dot's settings back; "
          "right-click to write an HTML page of all memory dots."},
    {72, "Dice: click for a whole new sun made of random settings. Undo brings the previous ones back."},
    {29, "Undo: click to go back to the settings before the last change; click again to redo it."},
    {17, "Reset: click to bring every control back to its default value."},
    {75, "New seed: click to keep every setting but reshuffle the random texture, flares and spikes."},
    {35, "Load: click to open a settings file (.r4u); the open dialog shows the picture of each file."},
    {26, "Save: click to write the current settings and a picture of the preview to a settings file (.r4u)."},
    {117, "Export: click to render your picture with the sun at full size and save it as a layered Photoshop "
          "file (.psd)."},
    {2, "Cancel: close the dialog and leave your picture as it was. Esc does the same."},
    {3, "OK: close the dialog and paint the sun into your picture. Enter does the same."},
    {25, "About Corvantix: click to see who made it and to visit the maker's website."},
};
// clang-format on

constexpr int16_t kFirstMemoryDotId = 121, kMemoryDotCount = 25;
// Leaves room above the highest id in use, 150. A control with an id over 200 needs a larger
// count, since composeTooltips writes to the array without a range check.
constexpr int32_t kTooltipIdCount = 201;  // ids 0 ... 200

using TooltipTexts = std::array<std::string, kTooltipIdCount>;

// Fills the array by control id in three passes. Ids that no pass touches keep the empty string
// they were constructed with, which resourceString hands out as an empty text.
TooltipTexts composeTooltips() {
  TooltipTexts texts;
  for (const SliderTopic& topic : kSliderTopics) {
    // Copied into a std::string because the joins below need one: a string_view cannot be added to
    // a literal with +.
    const std::string subject(topic.subject);
    // For slider 37 this gives "Sun radius: the size of the sun's disc. Drag the knob, 0 at the
    // left to 100 at the right; ...".
    texts[topic.sliderId] = subject +
                            ". Drag the knob, 0 at the left to 100 at the right; the preview follows when "
                            "you let go.";
    // The subject runs on after a comma here, so field 86 reads "Sun radius: the size of the sun's
    // disc, from 0 to 100. Type a number: ...". The range is fixed text, the same for every
    // slider.
    texts[topic.fieldId] = subject +
                           ", from 0 to 100. Type a number: the slider moves at once and the preview "
                           "follows a second later.";
    // Without this test a labelId of -1 would index in front of the array.
    if (topic.labelId >= 0)
      texts[topic.labelId] = subject + ". Drag the slider at the right or type a number in the box beside it.";
  }
  // Covers ids 121 to 145, the dots of the main dialog. The next id, 146, is the glue label, so
  // further dots cannot simply be numbered on from here.
  for (int16_t id = kFirstMemoryDotId; id < kFirstMemoryDotId + kMemoryDotCount; ++id) texts[id] = kMemoryDotText;
  // The three sources have no id in common, so the order of the passes does not matter now; if an
  // id were listed twice, this last pass would win.
  for (const auto& [id, text] : kControlTexts) texts[id] = text;
  return texts;
}

}  // namespace

// The view returned points into the static table, so callers may keep it without copying for as
// long as the library stays loaded. No exception gets out: a failure gives the same empty result
// as an unknown id.
std::string_view resourceString(int32_t id) {
  try {
    // Composed once, on the first call, even if several threads arrive together, since C++ guards
    // the initialisation of local statics. If composing throws, the static counts as uninitialised
    // and the next call tries again.
    static const TooltipTexts texts = composeTooltips();
    // String numbers are the control id plus a fixed base, so kTooltipStringBase + 86 asks for the
    // sun radius field.
    const int32_t controlId = id - kTooltipStringBase;
    // Numbers below the base come out negative, so both ends need checking before the array is
    // indexed.
    if (controlId < 0 || controlId >= kTooltipIdCount) return {};
    return texts[controlId];
  } catch (...) {  // out of memory while composing: no texts, hence no tooltips
    return {};
  }
}

}  // namespace corvantix
