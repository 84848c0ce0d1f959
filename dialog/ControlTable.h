// The main dialog's control table: every control with its kind, pictures, label, range, layout
// rectangle and the settings it edits. Everything else about the controls derives from here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "dialog/ControlSpec.h"
#include "resources/ControlIds.h"

namespace corvantix::dialog {

// LayoutRect returns this for id 0. The layout rectangles below are in the same client pixels,
// with the origin at the top left.
constexpr ClientRect kDialogClientRect{0, 0, 957, 656};

// These two go into a label's minValue, which holds no range for that kind. Zero is also the
// field's default, so the slider labels, which buildIdTable creates without an alignment, come out
// right-aligned.
constexpr int32_t kLabelRightAligned = 0;
constexpr int32_t kLabelLeftAligned = 1;

// A slider with its value field and its label (labelId -1: none).
struct SliderRow {
  // buildIdTable does not copy the section into the id table, so code that needs it has to read
  // the rows.
  Section section;
  // With -1, buildIdTable places no label for this slider. The master brightness row does so, and
  // its label id is placed by a row of kControlRows instead.
  int16_t labelId;
  // Goes into the label's own entry, not the slider's, whose labelIndex stays 0.
  int32_t labelIndex;
  ClientRect labelRect;
  // Stored as mainId in the entry that slider and field share, and so the id by which KindOf
  // recognises the slider.
  int16_t sliderId;
  ClientRect sliderRect;
  // Must differ from sliderId: KindOf tests the slider's id first, and both ids index the same
  // table, where the field's entry is placed after the slider's.
  int16_t fieldId;
  ClientRect fieldRect;
  // Becomes the imageId of the shared entry.
  int32_t trackId;  // 101 olive-grey, 102 blue-grey
  // Needs a row in the settings parameter table, which supplies the slider's lowest and highest
  // value; without one the build stops.
  int32_t SettingsRecord::*setting;
};

// Any control that is not a slider, a slider's field or a memory dot. The builders in control_rows
// fill it, so that each kind sets the same members in the same way.
struct ControlRow {
  int16_t id;
  // Copied unchanged into the id table, so a member a builder leaves out keeps the ControlSpec
  // default, mostly -1 for \"none\".
  ControlSpec spec;
  ClientRect rect;
  Section section = Section::none;
  // Stays empty for controls that edit no setting, such as buttons and labels.
  EditedSettings edits = {};
};

namespace control_rows {
using K = ControlKind;
using S = SettingsRecord;
using enum Section;

// A 30 x 16 label in the left column: top 19 gives {74, 19, 104, 35}. Most callers pass the top of
// the slider beside it, so label and track start on the same line.
constexpr ClientRect leftLabel(int32_t top) { return {74, top, 104, top + 16}; }
// The same 30 x 16 size in the right column: top 457 gives {703, 457, 733, 473}.
constexpr ClientRect rightLabel(int32_t top) { return {703, top, 733, top + 16}; }

// The alignment travels in minValue. mainId keeps its default of -1, which is the mark of an entry
// without an owning id.
constexpr ControlRow label(int16_t id, ClientRect rect, Section section, int32_t labelIndex, int32_t alignment) {
  return {id, {.kind = K::Label, .labelIndex = labelIndex, .minValue = alignment}, rect, section};
}
// The label index also finds the text that PickSwatchColor shows as the picker's prompt. The three
// members must come in the order red, green, blue, because they are all of one type and a swap
// would compile.
constexpr ControlRow swatch(int16_t id, ClientRect rect, Section section, int32_t labelIndex, uint16_t S::*red,
                            uint16_t S::*green, uint16_t S::*blue) {
  return {id, {.kind = K::ColorSwatch, .labelIndex = labelIndex}, rect, section, {.colour = {red, green, blue}}};
}
// The setting is an int32_t like a slider's, so it uses the same value member of EditedSettings.
// No click row exists for this kind: onClick itself treats a click on a check box as a change.
constexpr ControlRow checkBox(int16_t id, ClientRect rect, Section section, int32_t S::*setting) {
  return {id, {.mainId = id, .kind = K::CheckBox}, rect, section, {.value = setting}};
}
// The number behind it counts from 1: OnCommand adds 1 to the selected position before it keeps
// it.
constexpr ControlRow comboBox(int16_t id, ClientRect rect, Section section, int32_t S::*setting) {
  return {id, {.mainId = id, .kind = K::ComboBox}, rect, section, {.value = setting}};
}
// Both pads share one background picture and one marker, so only place, section and vector differ.
// The vector's members are passed as x, y, z and must keep that order.
constexpr ControlRow pad(int16_t id, ClientRect rect, Section section, float S::*x, float S::*y, float S::*z) {
  return {id,
          {.mainId = id, .kind = K::DirectionPad, .imageId = 156, .markerId = 122},
          rect,
          section,
          {.vector = {x, y, z}}};
}
// What a click does is not set here: the click table finds the handler by id, so a new button
// needs a row there too.
constexpr ControlRow iconButton(int16_t id, ClientRect rect, int32_t iconId, Section section = none) {
  return {id, {.mainId = id, .kind = K::IconButton, .iconId = iconId}, rect, section};
}
// OK and Cancel are of this kind and have no click row; onClick compares their ids after the rest
// of the click's work is done.
constexpr ControlRow pushButton(int16_t id, ClientRect rect) {
  return {id, {.mainId = id, .kind = K::PushButton}, rect};
}
// Gives an id a rectangle but no kind, so RedrawControl draws nothing for it. It can still be
// clicked: the \"%\" button is found in the click table by its id.
constexpr ControlRow placed(int16_t id, ClientRect rect, Section section = none) { return {id, {}, rect, section}; }
// The kind is a parameter because the dot preview and the logo are built alike but drawn and
// clicked differently.
constexpr ControlRow picture(int16_t id, ControlKind kind, ClientRect rect, int32_t imageId) {
  return {id, {.mainId = id, .kind = kind, .imageId = imageId}, rect};
}
}  // namespace control_rows

// clang-format off
inline constexpr SliderRow kSliderRows[] = {
  // section, label, label index, label rect, slider, slider rect, field, field rect, track, setting
  {Section::sun,              kSunRadiusLabelId,        11, control_rows::leftLabel(19),   kSunRadiusSliderId,        {113,  19, 248,  31}, kSunRadiusFieldId,        {256,  15, 280,  29}, 101, &SettingsRecord::sunRadius},
  {Section::sun,              kSunColdHotLabelId,       12, control_rows::leftLabel(41),   kSunColdHotSliderId,       {113,  41, 248,  53}, kSunColdHotFieldId,       {256,  37, 280,  51}, 101, &SettingsRecord::sunColdHot},
  {Section::sun,              kSunSwirlCountLabelId,    14, control_rows::leftLabel(63),   kSunSwirlCountSliderId,    {113,  63, 248,  75}, kSunSwirlCountFieldId,    {256,  59, 280,  73}, 101, &SettingsRecord::sunSwirlCount},
  {Section::sun,              kSunSwirlSizeLabelId,     13, control_rows::leftLabel(85),   kSunSwirlSizeSliderId,     {113,  85, 248,  97}, kSunSwirlSizeFieldId,     {256,  81, 280,  95}, 101, &SettingsRecord::sunSwirlSize},
  {Section::sun,              kSunSmearLabelId,         15, control_rows::leftLabel(107),  kSunSmearSliderId,         {113, 107, 248, 119}, kSunSmearFieldId,         {256, 103, 280, 117}, 101, &SettingsRecord::sunSmear},
  {Section::sun,              kSunDetailLabelId,        16, control_rows::leftLabel(129),  kSunDetailSliderId,        {113, 129, 248, 141}, kSunDetailFieldId,        {256, 125, 280, 139}, 101, &SettingsRecord::sunDetail},
  {Section::flares,           kFlareCountLabelId,       26, control_rows::leftLabel(203),  kFlareCountSliderId,       {113, 203, 248, 215}, kFlareCountFieldId,       {256, 199, 280, 213}, 102, &SettingsRecord::flareCount},
  {Section::flares,           kFlareRadiusLabelId,      7,  control_rows::leftLabel(225),  kFlareRadiusSliderId,      {113, 225, 248, 237}, kFlareRadiusFieldId,      {256, 221, 280, 235}, 102, &SettingsRecord::flareRadius},
  {Section::flares,           kFlareWidthLabelId,       25, control_rows::leftLabel(247),  kFlareWidthSliderId,       {113, 247, 248, 259}, kFlareWidthFieldId,       {256, 243, 280, 257}, 102, &SettingsRecord::flareWidth},
  {Section::flares,           kFlareDetailLabelId,      21, control_rows::leftLabel(269),  kFlareDetailSliderId,      {113, 269, 248, 281}, kFlareDetailFieldId,      {256, 265, 280, 279}, 102, &SettingsRecord::flareDetail},
  {Section::flares,           kFlareBrightnessLabelId,  34, control_rows::leftLabel(291),  kFlareBrightnessSliderId,  {113, 291, 248, 303}, kFlareBrightnessFieldId,  {256, 287, 280, 301}, 102, &SettingsRecord::flareBrightness},
  {Section::spikes,           kSpikeCountLabelId,       10, control_rows::leftLabel(335),  kSpikeCountSliderId,       {113, 335, 248, 347}, kSpikeCountFieldId,       {256, 331, 280, 345}, 101, &SettingsRecord::spikeCount},
  {Section::spikes,           kSpikeRadiusLabelId,      5,  {74, 357, 105, 371},           kSpikeRadiusSliderId,      {113, 357, 248, 369}, kSpikeRadiusFieldId,      {256, 353, 280, 367}, 101, &SettingsRecord::spikeRadius},
  {Section::spikes,           kSpikeWidthLabelId,       8,  control_rows::leftLabel(379),  kSpikeWidthSliderId,       {113, 379, 248, 391}, kSpikeWidthFieldId,       {256, 375, 280, 389}, 101, &SettingsRecord::spikeWidth},
  {Section::spikes,           kSpikeBrightnessLabelId,  9,  control_rows::leftLabel(401),  kSpikeBrightnessSliderId,  {113, 401, 248, 413}, kSpikeBrightnessFieldId,  {256, 397, 280, 411}, 101, &SettingsRecord::spikeBrightness},
  {Section::spikes,           kSpikeGammaLabelId,       17, control_rows::leftLabel(423),  kSpikeGammaSliderId,       {113, 423, 248, 435}, kSpikeGammaFieldId,       {256, 419, 280, 433}, 101, &SettingsRecord::spikeGamma},
  {Section::spikes,           kSpikeDiffractionLabelId, 23, control_rows::leftLabel(445),  kSpikeDiffractionSliderId, {113, 445, 248, 457}, kSpikeDiffractionFieldId, {256, 441, 280, 455}, 101, &SettingsRecord::spikeDiffraction},
  {Section::spikes,           kSpikeDetailLabelId,      24, control_rows::leftLabel(467),  kSpikeDetailSliderId,      {113, 467, 248, 479}, kSpikeDetailFieldId,      {256, 463, 280, 477}, 101, &SettingsRecord::spikeDetail},
  {Section::halo,             kHaloRadiusLabelId,       27, control_rows::leftLabel(509),  kHaloRadiusSliderId,       {113, 509, 248, 521}, kHaloRadiusFieldId,       {256, 505, 280, 519}, 102, &SettingsRecord::haloRadius},
  {Section::halo,             kHaloBrightnessLabelId,   28, control_rows::leftLabel(531),  kHaloBrightnessSliderId,   {113, 531, 248, 543}, kHaloBrightnessFieldId,   {256, 527, 280, 541}, 102, &SettingsRecord::haloBrightness},
  {Section::bow,              kBowRadiusLabelId,        18, control_rows::rightLabel(457), kBowRadiusSliderId,        {742, 457, 877, 469}, kBowRadiusFieldId,        {885, 454, 909, 468}, 102, &SettingsRecord::bowRadius},
  {Section::bow,              kBowWidthLabelId,         19, control_rows::rightLabel(479), kBowWidthSliderId,         {742, 479, 877, 491}, kBowWidthFieldId,         {885, 476, 909, 490}, 102, &SettingsRecord::bowWidth},
  {Section::bow,              kBowBrightnessLabelId,    22, control_rows::rightLabel(501), kBowBrightnessSliderId,    {742, 501, 877, 513}, kBowBrightnessFieldId,    {885, 498, 909, 512}, 102, &SettingsRecord::bowBrightness},
  {Section::bow,              kBowSmearLabelId,         6,  control_rows::rightLabel(523), kBowSmearSliderId,         {742, 523, 877, 535}, kBowSmearFieldId,         {885, 520, 909, 534}, 102, &SettingsRecord::bowSmear},
  {Section::masterBrightness, -1,                       0,  {},                            kMasterBrightnessSliderId, {742, 570, 877, 582}, kMasterBrightnessFieldId, {885, 567, 909, 581}, 101, &SettingsRecord::masterBrightness},
};

// Top-left corners of the 25 memory dots (ids 121 ...), 12 x 12 each, on a ring around the dot preview.
inline constexpr std::array<std::array<int16_t, 2>, 25> kMemoryDotRing = {{
  {402, 449}, {406, 461}, {406, 473}, {402, 486}, {398, 499}, {394, 512}, {394, 525}, {398, 537}, {405, 548},
  {413, 558}, {424, 566}, {436, 575}, {449, 581}, {464, 585}, {479, 585}, {493, 581}, {506, 575}, {518, 566},
  {527, 554}, {533, 541}, {537, 526}, {537, 511}, {533, 497}, {527, 484}, {518, 472},
}};
// buildIdTable numbers the dots upwards from kFirstMemoryDotId, so a ring of another length would
// leave dot ids without a place or run into the ids after them.
static_assert(kMemoryDotRing.size() == kLastMemoryDotId - kFirstMemoryDotId + 1);
// Added to a corner to get the exclusive right and bottom: the first dot, at {402, 449}, covers
// {402, 449, 414, 461}.
constexpr int32_t kMemoryDotSize = 12;

// Placed after the slider rows and before the memory dots, so a row here that reuses a slider's,
// field's or slider label's id would silently replace that entry. The order of the rows among
// themselves matters only if two share an id, and then the later one wins.
inline constexpr ControlRow kControlRows[] = {
  control_rows::swatch(kSunColourId, {293, 14, 313, 34}, Section::sun, 35, &SettingsRecord::sunRed, &SettingsRecord::sunGreen, &SettingsRecord::sunBlue),
  control_rows::checkBox(kVorticesBoxId, {297, 106, 311, 120}, Section::sun, &SettingsRecord::vortices),
  control_rows::label(kVorticesLabelId, {315, 109, 380, 122}, Section::sun, 3, kLabelLeftAligned),
  control_rows::checkBox(kMonopolesBoxId, {297, 128, 311, 142}, Section::sun, &SettingsRecord::monopoles),
  control_rows::label(kMonopolesLabelId, {316, 131, 381, 144}, Section::sun, 4, kLabelLeftAligned),
  control_rows::comboBox(kStyleComboId, {113, 151, 247, 167}, Section::sun, &SettingsRecord::sunType),
  control_rows::label(kStyleLabelId, {74, 156, 104, 172}, Section::sun, 40, kLabelRightAligned),
  control_rows::swatch(kFlareColourId, {293, 199, 313, 219}, Section::flares, 36, &SettingsRecord::flareRed, &SettingsRecord::flareGreen, &SettingsRecord::flareBlue),
  // The Flares pad sets the spike vector and the Spikes pad the flare vector: each renderer reads the other's.
  control_rows::pad(kFlaresPadId, {291, 230, 376, 315}, Section::flares, &SettingsRecord::spikeX, &SettingsRecord::spikeY, &SettingsRecord::spikeZ),
  control_rows::swatch(kSpikeColourId, {293, 328, 313, 348}, Section::spikes, 38, &SettingsRecord::spikeRed, &SettingsRecord::spikeGreen, &SettingsRecord::spikeBlue),
  control_rows::pad(kSpikesPadId, {291, 361, 376, 446}, Section::spikes, &SettingsRecord::flareX, &SettingsRecord::flareY, &SettingsRecord::flareZ),
  control_rows::swatch(kHaloColourId, {293, 509, 313, 529}, Section::halo, 37, &SettingsRecord::haloRed, &SettingsRecord::haloGreen, &SettingsRecord::haloBlue),
  control_rows::label(kGlueLabelId, {74, 571, 104, 587}, Section::glue, 39, kLabelRightAligned),
  control_rows::comboBox(kGlueComboId, {113, 566, 247, 582}, Section::glue, &SettingsRecord::glue),
  control_rows::iconButton(kNextGlueId, {254, 568, 270, 584}, 231, Section::glue),
  control_rows::label(kFlipLabelId, {703, 546, 733, 562}, Section::bow, 41, kLabelRightAligned),
  control_rows::checkBox(kFlipBoxId, {743, 544, 757, 558}, Section::bow, &SettingsRecord::flipBow),
  control_rows::placed(kMasterBrightnessLabelId, {703, 570, 733, 586}, Section::masterBrightness),
  control_rows::placed(kPreviewAreaId, {420, -1, 942, 376}),  // the preview area
  control_rows::iconButton(kInfoId, {418, 388, 442, 412}, 235),
  control_rows::iconButton(kZoomOutId, {643, 390, 659, 406}, 169),
  control_rows::placed(kHundredPercentId, {664, 388, 699, 407}),  // the "%" button
  control_rows::iconButton(kZoomInId, {703, 390, 719, 406}, 5),
  control_rows::iconButton(kPresetsPageId, {919, 388, 943, 412}, 236),
  control_rows::label(kStatusLineId, {421, 422, 943, 440}, Section::none, 0, kLabelRightAligned),  // the status line
  control_rows::picture(kDotPreviewId, ControlKind::DotPreview, {419, 460, 515, 556}, 217),
  control_rows::iconButton(kDiceId, {112, 607, 174, 638}, 237),
  control_rows::iconButton(kUndoId, {192, 607, 254, 638}, 242),
  control_rows::iconButton(kResetId, {272, 607, 334, 638}, 225),
  control_rows::iconButton(kEcceId, {352, 607, 414, 638}, 186),
  control_rows::iconButton(kLoadId, {432, 607, 494, 638}, 240),
  control_rows::iconButton(kSaveId, {512, 607, 574, 638}, 241),
  control_rows::iconButton(kPsdExportId, {592, 607, 654, 638}, 232),  // export a layered PSD file
  control_rows::pushButton(kCancelId, {699, 607, 761, 638}),
  control_rows::pushButton(kOkId, {875, 607, 937, 638}),
  control_rows::picture(kLogoId, ControlKind::LogoImage, {14, 609, 46, 641}, 241),
};
// clang-format on

// The entry of an id (a value field gets its slider's entry); ids without one get the defaults.
ControlSpec LookupControl(int32_t id);

// The entry's kind; an entry of kind Slider is a ValueField for its fieldId.
ControlKind KindOf(int32_t id);

// Where a control lies in the client area: id 0 is the whole client area; none for ids never placed.
std::optional<ClientRect> LayoutRect(int32_t id);

// The settings a control edits (a value field: none, its slider edits them).
EditedSettings EditedBy(int32_t id);

}  // namespace corvantix::dialog
