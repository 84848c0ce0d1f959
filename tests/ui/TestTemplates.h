// Small templates with every control class and style the layer knows.
#pragma once

#include "platform/ui/DialogTemplate.h"

namespace corvantix::ui {

// Control ids and constant dialog templates that UI tests pass to the fixture to open real
// dialogs. An id ties the pieces together: it sits in a control's row here, and a test uses the
// same constant to find the widget or to recognise the message about it. kTestDialog takes the
// long control table, kSmallDialog a single button, and kCanvas no controls. The ids are distinct
// and none is zero, which keeps them apart from the id 0 that the dialog-wide tooltip reports.
enum TestIds : int16_t {
  kOk = 3,
  kCancel = 2,
  kPlainButton = 5,
  kSwatch = 7,
  kCheckBox = 48,
  kIconButton = 17,
  kPlaceholder = 37,
  kLabel = 40,
  kCentredLabel = 41,
  kBitmap = 25,
  kField = 86,
  kGlueCombo = 73,
  kStyleCombo = 101,
  kDisabledButton = 9,
};

// Only kPlaceholder lacks kStyleVisible, so it is the row for a control that starts hidden.
// Rectangles are in dialog units; at the scale noted below, x grows by 1.5 and y by 1.625, so
// kSwatch at 10, 10 starts near pixel 15, 16. Tests use the empty corner above and left of it as a
// spot off every control.
inline constexpr ControlTemplate kEveryControl[] = {
    {ControlClass::button, kOk, "&OK", kStyleVisible | kStyleDefaultButton | kStyleTabStop, {120, 100, 40, 14}},
    {ControlClass::button, kCancel, "&Cancel", kStyleVisible | kStyleTabStop, {70, 100, 40, 14}},
    {ControlClass::button, kPlainButton, "Plain", kStyleVisible | kStyleTabStop, {20, 100, 40, 14}},
    {ControlClass::button, kSwatch, "&clr", kStyleVisible | kStyleOwnerDraw | kStyleTabStop, {10, 10, 14, 12}},
    {ControlClass::button, kCheckBox, "Vortices", kStyleVisible | kStyleAutoCheckBox | kStyleTabStop, {30, 10, 50, 10}},
    {ControlClass::button, kIconButton, "&Load", kStyleVisible | kStyleIconButton, {90, 10, 22, 20}},
    {ControlClass::staticText, kPlaceholder, "", kStyleSunkenEdge, {10, 40, 90, 8}},
    {ControlClass::staticText, kLabel, "Radius", kStyleVisible | kStyleRightText, {10, 55, 40, 10}},
    {ControlClass::staticText,
     kCentredLabel,
     "Centre",
     kStyleVisible | kStyleCentreText | kStyleSunkenEdge,
     {60, 55, 40, 10}},
    {ControlClass::staticText, kBitmap, nullptr, kStyleVisible | kStyleBitmap, {120, 40, 20, 20}, 241},
    {ControlClass::edit,
     kField,
     "12",
     kStyleVisible | kStyleBorder | kStyleAutoHScroll | kStyleTabStop,
     {10, 75, 20, 10}},
    {ControlClass::comboBox, kGlueCombo, "", kStyleVisible | kStyleDropDownList | kStyleTabStop, {40, 75, 50, 60}},
    {ControlClass::comboBoxEx, kStyleCombo, "", kStyleVisible | kStyleDropDownList | kStyleTabStop, {100, 75, 50, 60}},
    {ControlClass::button, kDisabledButton, "Off", kStyleVisible | kStyleDisabled, {150, 10, 20, 14}},
};

// 180 x 120 dialog units: 270 x 195 pixels.
inline constexpr DialogTemplate kTestDialog{
    "TEST_EVERY_CONTROL", "Every control", kStyleCaption | kStyleModalFrame, {0, 0, 180, 120}, 0, 0, kEveryControl};

// Reuses kCancel, as an id has to be distinct only within its own dialog.
inline constexpr ControlTemplate kOneButton[] = {
    {ControlClass::button, kCancel, "&Cancel", kStyleVisible | kStyleTabStop, {10, 10, 40, 14}},
};
// At the same scale this is 120 x 65 pixels and the button ends near pixel row 39. The tooltip
// test rests the pointer at row 50, below the button, so moving or enlarging the button can break
// it.
inline constexpr DialogTemplate kSmallDialog{"TEST_SMALL", "Small", kStyleCaption, {0, 0, 80, 40}, 0, 0, kOneButton};

// A face to draw on, sized in pixels.
inline constexpr DialogTemplate kCanvas{"TEST_CANVAS", "Canvas", kStyleCaption, {0, 0, 0, 0}, 120, 80, {}};

}  // namespace corvantix::ui
