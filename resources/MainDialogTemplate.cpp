/*
 * Describes the main dialog as one constant table of controls, which kMainDialog ties to a name, a
 * title and a size. Small constexpr helpers build the rows, so each kind of control gets its
 * styles in one place. The rows carry ids but empty rectangles. StringTable.cpp files its tooltip
 * texts under the same ids, so a renumbered control has to change in both files.
 */
#include "resources/DialogTemplateSet.h"

namespace corvantix {
namespace {

using ui::ControlClass;
using ui::ControlTemplate;

// Hidden statics with a sunken edge: rectangles the dialog paints and hit-tests itself.
constexpr ControlTemplate placeholder(int16_t id) {
  // kStyleVisible is left out on purpose: that is what keeps the control hidden while its id and
  // rectangle remain available to the dialog.
  return {ControlClass::staticText, id, "", ui::kStyleSunkenEdge, {}};
}
// The third control of a slider, after two placeholders, and the only one of the three that is
// visible and a tab stop. The sun radius, for example, is label 36, slider 37 and field 86.
constexpr ControlTemplate valueField(int16_t id) {
  return {
      ControlClass::edit, id, "", ui::kStyleVisible | ui::kStyleBorder | ui::kStyleAutoHScroll | ui::kStyleTabStop, {}};
}
// The extra style is added to the visible and tab stop bits and cannot remove them; the default of
// 0 gives a plain push button.
constexpr ControlTemplate button(int16_t id, const char* caption, uint32_t style = 0) {
  return {ControlClass::button, id, caption, ui::kStyleVisible | ui::kStyleTabStop | style, {}};
}
// Goes through button(), so a change to the common button styles reaches these as well.
constexpr ControlTemplate iconButton(int16_t id, const char* caption) {
  return button(id, caption, ui::kStyleIconButton);
}
// Every swatch has the same caption, so only the id (7, 8, 14 or 9) tells which colour it stands
// for.
constexpr ControlTemplate swatch(int16_t id) { return button(id, "&clr", ui::kStyleOwnerDraw); }
// The caption is empty because the label is a separate placeholder listed next to the box, such as
// 49 for box 48 and 30 for box 105.
constexpr ControlTemplate checkBox(int16_t id) { return button(id, "", ui::kStyleAutoCheckBox); }
// The class is a parameter because the two lists differ in it: 101 is a comboBoxEx, while 73 is a
// plain comboBox.
constexpr ControlTemplate dropDownList(ControlClass controlClass, int16_t id) {
  return {controlClass, id, "", ui::kStyleVisible | ui::kStyleTabStop | ui::kStyleDropDownList, {}};
}

// clang-format off
// A slider is its label, its placeholder and its value field.
constexpr ControlTemplate kControls[] = {
    // Sun
    placeholder(36), placeholder(37), valueField(86),
    placeholder(38), placeholder(39), valueField(85),
    placeholder(44), placeholder(45), valueField(88),
    placeholder(42), placeholder(43), valueField(87),
    placeholder(40), placeholder(41), valueField(84),
    placeholder(46), placeholder(47), valueField(89),
    swatch(7), checkBox(48), placeholder(49), checkBox(52), placeholder(53),
    dropDownList(ControlClass::comboBoxEx, 101), placeholder(31),
    // Flares
    placeholder(70), placeholder(71), valueField(96),
    placeholder(97), placeholder(98), valueField(99),
    placeholder(68), placeholder(69), valueField(95),
    placeholder(109), placeholder(110), valueField(111),
    placeholder(113), placeholder(114), valueField(115),
    swatch(8), placeholder(100),
    // Spikes
    placeholder(4), placeholder(13), valueField(80),
    placeholder(24), placeholder(10), valueField(77),
    placeholder(15), placeholder(11), valueField(78),
    placeholder(22), placeholder(12), valueField(79),
    placeholder(50), placeholder(51), valueField(83),
    placeholder(64), placeholder(65), valueField(81),
    placeholder(66), placeholder(67), valueField(82),
    swatch(14), placeholder(112),
    // Halo
    placeholder(54), placeholder(55), valueField(90),
    placeholder(56), placeholder(57), valueField(91),
    swatch(9),
    // Glue
    placeholder(146), dropDownList(ControlClass::comboBox, 73), iconButton(23, "N"),
    // Bow
    placeholder(58), placeholder(59), valueField(92),
    placeholder(60), placeholder(61), valueField(93),
    placeholder(62), placeholder(63), valueField(94),
    placeholder(102), placeholder(103), valueField(104),
    placeholder(30), checkBox(105),
    // Master brightness
    placeholder(106), placeholder(107), valueField(108),
    // Preview, its buttons and the status line
    placeholder(18), iconButton(116, "+"), iconButton(33, "-"), button(34, "%"), iconButton(32, "+"),
    iconButton(150, "+"), placeholder(76),
    // Memory dots around their preview
    placeholder(119),
    placeholder(121), placeholder(122), placeholder(123), placeholder(124), placeholder(125),
    placeholder(126), placeholder(127), placeholder(128), placeholder(129), placeholder(130),
    placeholder(131), placeholder(132), placeholder(133), placeholder(134), placeholder(135),
    placeholder(136), placeholder(137), placeholder(138), placeholder(139), placeholder(140),
    placeholder(141), placeholder(142), placeholder(143), placeholder(144), placeholder(145),
    // Commands
    iconButton(72, "&Dice"), iconButton(29, "&Undo"), iconButton(17, "Reset"), iconButton(75, "&Ecce"),
    iconButton(35, "&Load"), iconButton(26, "&Save"), iconButton(117, "&PSD"),
    button(2, "&Cancel"), button(3, "&OK", ui::kStyleDefaultButton),
    {ControlClass::staticText, 25, "", ui::kStyleVisible | ui::kStyleBitmap, {}, 241},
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

// The template and its control table are constants with static storage, so the reference, and the
// pointer findDialogTemplate makes from it, stay valid as long as the library is loaded.
const ui::DialogTemplate& mainDialogTemplate() { return kMainDialog; }

}  // namespace corvantix
