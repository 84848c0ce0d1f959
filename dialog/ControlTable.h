// The main dialog's control table: every control with its kind, pictures, label, range, layout
// rectangle and the settings it edits. Everything else about the controls derives from here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "dialog/ControlSpec.h"

namespace corvantix::dialog {

// LayoutRect returns this for id 0. The rectangles in the tables below use the same coordinates,
// with the origin at the top left.
constexpr ClientRect kDialogClientRect{0, 0, 957, 656};
// This sizes both the id table and the session's array of control states, and bounds the loop that
// redraws all controls. A new control needs an id below it.
constexpr int32_t kControlIdCount = 200;  // ids 0 ... 199

// The two alignments are stored in a label's minValue, which is no range limit there.
constexpr int32_t kLabelRightAligned = 0;
constexpr int32_t kLabelLeftAligned = 1;

// A slider with its value field and its label (labelId -1: none).
struct SliderRow {
  // Copied to the slider, its field and its label alike, so SectionOf gives the same answer for
  // all three ids.
  Section section;
  // With -1 no label is placed, and labelIndex and labelRect are not read, as in the master
  // brightness row.
  int16_t labelId;
  int32_t labelIndex;
  ClientRect labelRect;
  // Becomes the mainId of the entry shared with the value field, which is how KindOf recognises
  // the slider itself.
  int16_t sliderId;
  ClientRect sliderRect;
  // Must differ from sliderId. The field is placed after the slider and without a setting, so an
  // equal id would wipe out the slider's link to its setting.
  int16_t fieldId;
  ClientRect fieldRect;
  // Stored as the imageId of the shared entry, so a lookup by the field's id returns it too.
  int32_t trackId;  // 101 olive-grey, 102 blue-grey
  // A pointer to member, so the row can name the field at compile time, before any settings record
  // exists. It is attached to the slider id only; the value field's entry edits nothing.
  int32_t SettingsRecord::*setting;
};

// One control that is not part of a slider row. buildIdTable copies its members unchanged into the
// entry for its id, so what a helper below leaves out stays at the defaults of ControlSpec.
struct ControlRow {
  int16_t id;
  ControlSpec spec;
  ClientRect rect;
  Section section = Section::none;
  // Empty for controls that edit no setting, such as labels, buttons and pictures.
  EditedSettings edits = {};
};

namespace control_rows {
using K = ControlKind;
using S = SettingsRecord;
using enum Section;

// Labels of the left column share their x range and height, so only the top varies: leftLabel(19)
// is {74, 19, 104, 35}. A label of another size needs its rectangle written out, as the spike
// radius row does.
constexpr ClientRect leftLabel(int32_t top) { return {74, top, 104, top + 16}; }
// The same 30 by 16 size for the right column: rightLabel(457) is {703, 457, 733, 473}.
constexpr ClientRect rightLabel(int32_t top) { return {703, top, 733, top + 16}; }

// The alignment goes into minValue, and mainId is left at -1, so code that needs the label's id
// must keep the one it looked up.
constexpr ControlRow label(int16_t id, ClientRect rect, Section section, int32_t labelIndex, int32_t alignment) {
  return {id, {.kind = K::Label, .labelIndex = labelIndex, .minValue = alignment}, rect, section};
}
// The three pointers land in the colour array in the order given. Swapping two arguments still
// compiles, as they have the same type, but would exchange two channels.
constexpr ControlRow swatch(int16_t id, ClientRect rect, Section section, int32_t labelIndex, uint16_t S::*red,
                            uint16_t S::*green, uint16_t S::*blue) {
  return {id, {.kind = K::ColorSwatch, .labelIndex = labelIndex}, rect, section, {.colour = {red, green, blue}}};
}
// The box owns its entry, so mainId is its own id. The setting goes into the same value member
// that sliders and combo boxes use.
constexpr ControlRow checkBox(int16_t id, ClientRect rect, Section section, int32_t S::*setting) {
  return {id, {.mainId = id, .kind = K::CheckBox}, rect, section, {.value = setting}};
}
// Differs from a check box only in kind. That kind makes OnCommand wait for a selection change and
// store the selection counted from 1.
constexpr ControlRow comboBox(int16_t id, ClientRect rect, Section section, int32_t S::*setting) {
  return {id, {.mainId = id, .kind = K::ComboBox}, rect, section, {.value = setting}};
}
// The pads share one picture and one marker and differ only in place and vector. The pointers fill
// the vector array in x, y, z order, and a mix-up would compile unnoticed.
constexpr ControlRow pad(int16_t id, ClientRect rect, Section section, float S::*x, float S::*y, float S::*z) {
  return {id,
          {.mainId = id, .kind = K::DirectionPad, .imageId = 156, .markerId = 122},
          rect,
          section,
          {.vector = {x, y, z}}};
}
// The picture number goes into iconId, not imageId. The section defaults to none, which suits
// buttons that stand outside the headed groups.
constexpr ControlRow iconButton(int16_t id, ClientRect rect, int32_t iconId, Section section = none) {
  return {id, {.mainId = id, .kind = K::IconButton, .iconId = iconId}, rect, section};
}
// Carries no picture number and no setting. RedrawControl has no case for this kind and leaves
// such a button alone.
constexpr ControlRow pushButton(int16_t id, ClientRect rect) {
  return {id, {.mainId = id, .kind = K::PushButton}, rect};
}
// Gives an id a rectangle and perhaps a section, but its kind stays none. LayoutRect finds it,
// while KindOf answers as for an unknown id, so code handling its clicks has to go by the id.
constexpr ControlRow placed(int16_t id, ClientRect rect, Section section = none) { return {id, {}, rect, section}; }
// Takes the kind as an argument because the logo and the dot preview have entries of the same
// shape but different kinds.
constexpr ControlRow picture(int16_t id, ControlKind kind, ClientRect rect, int32_t imageId) {
  return {id, {.mainId = id, .kind = kind, .imageId = imageId}, rect};
}
}  // namespace control_rows

// clang-format off
inline constexpr SliderRow kSliderRows[] = {
  // section         label  index  label rect                   slider  slider rect               field  field rect           track  setting
  {Section::sun,      36,   11, control_rows::leftLabel(19),     37, {113,  19, 248,  31},  86, {256,  15, 280,  29}, 101, &SettingsRecord::sunRadius},
  {Section::sun,      38,   12, control_rows::leftLabel(41),     39, {113,  41, 248,  53},  85, {256,  37, 280,  51}, 101, &SettingsRecord::sunColdHot},
  {Section::sun,      44,   14, control_rows::leftLabel(63),     45, {113,  63, 248,  75},  88, {256,  59, 280,  73}, 101, &SettingsRecord::sunSwirlCount},
  {Section::sun,      42,   13, control_rows::leftLabel(85),     43, {113,  85, 248,  97},  87, {256,  81, 280,  95}, 101, &SettingsRecord::sunSwirlSize},
  {Section::sun,      40,   15, control_rows::leftLabel(107),    41, {113, 107, 248, 119},  84, {256, 103, 280, 117}, 101, &SettingsRecord::sunSmear},
  {Section::sun,      46,   16, control_rows::leftLabel(129),    47, {113, 129, 248, 141},  89, {256, 125, 280, 139}, 101, &SettingsRecord::sunDetail},
  {Section::flares,   70,   26, control_rows::leftLabel(203),    71, {113, 203, 248, 215},  96, {256, 199, 280, 213}, 102, &SettingsRecord::flareCount},
  {Section::flares,   97,    7, control_rows::leftLabel(225),    98, {113, 225, 248, 237},  99, {256, 221, 280, 235}, 102, &SettingsRecord::flareRadius},
  {Section::flares,   68,   25, control_rows::leftLabel(247),    69, {113, 247, 248, 259},  95, {256, 243, 280, 257}, 102, &SettingsRecord::flareWidth},
  {Section::flares,  109,   21, control_rows::leftLabel(269),   110, {113, 269, 248, 281}, 111, {256, 265, 280, 279}, 102, &SettingsRecord::flareDetail},
  {Section::flares,  113,   34, control_rows::leftLabel(291),   114, {113, 291, 248, 303}, 115, {256, 287, 280, 301}, 102, &SettingsRecord::flareBrightness},
  {Section::spikes,    4,   10, control_rows::leftLabel(335),    13, {113, 335, 248, 347},  80, {256, 331, 280, 345}, 101, &SettingsRecord::spikeCount},
  {Section::spikes,   24,    5, {74, 357, 105, 371},             10, {113, 357, 248, 369},  77, {256, 353, 280, 367}, 101, &SettingsRecord::spikeRadius},
  {Section::spikes,   15,    8, control_rows::leftLabel(379),    11, {113, 379, 248, 391},  78, {256, 375, 280, 389}, 101, &SettingsRecord::spikeWidth},
  {Section::spikes,   22,    9, control_rows::leftLabel(401),    12, {113, 401, 248, 413},  79, {256, 397, 280, 411}, 101, &SettingsRecord::spikeBrightness},
  {Section::spikes,   50,   17, control_rows::leftLabel(423),    51, {113, 423, 248, 435},  83, {256, 419, 280, 433}, 101, &SettingsRecord::spikeGamma},
  {Section::spikes,   64,   23, control_rows::leftLabel(445),    65, {113, 445, 248, 457},  81, {256, 441, 280, 455}, 101, &SettingsRecord::spikeDiffraction},
  {Section::spikes,   66,   24, control_rows::leftLabel(467),    67, {113, 467, 248, 479},  82, {256, 463, 280, 477}, 101, &SettingsRecord::spikeDetail},
  {Section::halo,     54,   27, control_rows::leftLabel(509),    55, {113, 509, 248, 521},  90, {256, 505, 280, 519}, 102, &SettingsRecord::haloRadius},
  {Section::halo,     56,   28, control_rows::leftLabel(531),    57, {113, 531, 248, 543},  91, {256, 527, 280, 541}, 102, &SettingsRecord::haloBrightness},
  {Section::bow,      58,   18, control_rows::rightLabel(457),   59, {742, 457, 877, 469},  92, {885, 454, 909, 468}, 102, &SettingsRecord::bowRadius},
  {Section::bow,      60,   19, control_rows::rightLabel(479),   61, {742, 479, 877, 491},  93, {885, 476, 909, 490}, 102, &SettingsRecord::bowWidth},
  {Section::bow,      62,   22, control_rows::rightLabel(501),   63, {742, 501, 877, 513},  94, {885, 498, 909, 512}, 102, &SettingsRecord::bowBrightness},
  {Section::bow,     102,    6, control_rows::rightLabel(523),  103, {742, 523, 877, 535}, 104, {885, 520, 909, 534}, 102, &SettingsRecord::bowSmear},
  {Section::masterBrightness, -1, 0, {},                        107, {742, 570, 877, 582}, 108, {885, 567, 909, 581}, 101, &SettingsRecord::masterBrightness},
};

// Top-left corners of the 25 memory dots (ids 121 ...), 12 x 12 each, on a ring around the dot preview.
inline constexpr std::array<std::array<int16_t, 2>, 25> kMemoryDotRing = {{
  {402, 449}, {406, 461}, {406, 473}, {402, 486}, {398, 499}, {394, 512}, {394, 525}, {398, 537}, {405, 548},
  {413, 558}, {424, 566}, {436, 575}, {449, 581}, {464, 585}, {479, 585}, {493, 581}, {506, 575}, {518, 566},
  {527, 554}, {533, 541}, {537, 526}, {537, 511}, {533, 497}, {527, 484}, {518, 472},
}};
// Dot i has id 121 + i, so the 25 dots take ids 121 to 145. Keep these out of the other tables:
// the dots are placed last and would replace any entry there.
constexpr int16_t kFirstMemoryDotId = 121;
// Added to a corner to get the exclusive right and bottom edges: the first dot, at {402, 449},
// covers {402, 449, 414, 461}.
constexpr int32_t kMemoryDotSize = 12;

// These rows are placed after the slider rows, so an id used in both tables would keep only the
// entry from here. A new row needs a free id from 1 to 199, since LayoutRect reserves 0 for the
// whole client area. Lookups go by id, so the order of the rows matters only if an id is repeated.
inline constexpr ControlRow kControlRows[] = {
  control_rows::swatch(7, {293, 14, 313, 34}, Section::sun, 35, &SettingsRecord::sunRed, &SettingsRecord::sunGreen, &SettingsRecord::sunBlue),
  control_rows::checkBox(48, {297, 106, 311, 120}, Section::sun, &SettingsRecord::vortices),
  control_rows::label(49, {315, 109, 380, 122}, Section::sun, 3, kLabelLeftAligned),
  control_rows::checkBox(52, {297, 128, 311, 142}, Section::sun, &SettingsRecord::monopoles),
  control_rows::label(53, {316, 131, 381, 144}, Section::sun, 4, kLabelLeftAligned),
  control_rows::comboBox(101, {113, 151, 247, 167}, Section::sun, &SettingsRecord::sunType),
  control_rows::label(31, {74, 156, 104, 172}, Section::sun, 40, kLabelRightAligned),
  control_rows::swatch(8, {293, 199, 313, 219}, Section::flares, 36, &SettingsRecord::flareRed, &SettingsRecord::flareGreen, &SettingsRecord::flareBlue),
  // The Flares pad sets the spike vector and the Spikes pad the flare vector: each renderer reads the other's.
  control_rows::pad(100, {291, 230, 376, 315}, Section::flares, &SettingsRecord::spikeX, &SettingsRecord::spikeY, &SettingsRecord::spikeZ),
  control_rows::swatch(14, {293, 328, 313, 348}, Section::spikes, 38, &SettingsRecord::spikeRed, &SettingsRecord::spikeGreen, &SettingsRecord::spikeBlue),
  control_rows::pad(112, {291, 361, 376, 446}, Section::spikes, &SettingsRecord::flareX, &SettingsRecord::flareY, &SettingsRecord::flareZ),
  control_rows::swatch(9, {293, 509, 313, 529}, Section::halo, 37, &SettingsRecord::haloRed, &SettingsRecord::haloGreen, &SettingsRecord::haloBlue),
  control_rows::label(146, {74, 571, 104, 587}, Section::glue, 39, kLabelRightAligned),
  control_rows::comboBox(73, {113, 566, 247, 582}, Section::glue, &SettingsRecord::glue),
  control_rows::iconButton(23, {254, 568, 270, 584}, 231, Section::glue),
  control_rows::label(30, {703, 546, 733, 562}, Section::bow, 41, kLabelRightAligned),
  control_rows::checkBox(105, {743, 544, 757, 558}, Section::bow, &SettingsRecord::flipBow),
  control_rows::placed(106, {703, 570, 733, 586}, Section::masterBrightness),
  control_rows::placed(18, {420, -1, 942, 376}),  // the preview area
  control_rows::iconButton(116, {418, 388, 442, 412}, 235),
  control_rows::iconButton(33, {643, 390, 659, 406}, 169),
  control_rows::placed(34, {664, 388, 699, 407}),  // the "%" button
  control_rows::iconButton(32, {703, 390, 719, 406}, 5),
  control_rows::iconButton(150, {919, 388, 943, 412}, 236),
  control_rows::label(76, {421, 422, 943, 440}, Section::none, 0, kLabelRightAligned),  // the status line
  control_rows::picture(119, ControlKind::DotPreview, {419, 460, 515, 556}, 217),
  control_rows::iconButton(72, {112, 607, 174, 638}, 237),
  control_rows::iconButton(29, {192, 607, 254, 638}, 242),
  control_rows::iconButton(17, {272, 607, 334, 638}, 225),
  control_rows::iconButton(75, {352, 607, 414, 638}, 186),
  control_rows::iconButton(35, {432, 607, 494, 638}, 240),
  control_rows::iconButton(26, {512, 607, 574, 638}, 241),
  control_rows::iconButton(117, {592, 607, 654, 638}, 232),  // export a layered PSD file
  control_rows::pushButton(2, {699, 607, 761, 638}),
  control_rows::pushButton(3, {875, 607, 937, 638}),
  control_rows::picture(25, ControlKind::LogoImage, {14, 609, 46, 641}, 241),
};
// clang-format on

// The entry of an id (a value field gets its slider's entry); ids without one get the defaults.
ControlSpec LookupControl(int32_t id);

// The entry's kind; an entry of kind Slider is a ValueField for its fieldId.
ControlKind KindOf(int32_t id);

// Where a control lies in the client area: id 0 is the whole client area; none for ids never placed.
std::optional<ClientRect> LayoutRect(int32_t id);

// Gives none for ids out of range or never placed, and also for placed controls that belong to no
// group, such as the memory dots.
Section SectionOf(int32_t id);

// The settings a control edits (a value field: none, its slider edits them).
EditedSettings EditedBy(int32_t id);

}  // namespace corvantix::dialog
