/*
 * Holds the five smaller dialogs as constants, each a control table plus a template that names it.
 * Unlike the main dialog's rows, these carry their own rectangles in dialog units, so the layout
 * is settled here. findDialogTemplate reaches the templates through the accessors at the end and
 * matches their name strings exactly, so a renamed template is no longer found under its old name.
 */
#include "resources/DialogTemplateSet.h"

namespace corvantix {
namespace {

using ui::ControlClass;
using ui::ControlTemplate;

constexpr uint32_t kDialogStyle = ui::kStyleCaption | ui::kStyleModalFrame;

// Pictures all get the id -1, so code cannot tell them apart by id; the About box alone has three.
constexpr ControlTemplate picture(int32_t imageId, ui::DialogUnitsRect rect) {
  return {ControlClass::staticText, -1, "", ui::kStyleVisible | ui::kStyleBitmap, rect, imageId};
}
// The style is added to kStyleVisible, so texts made here are shown from the start, unlike the
// main dialog's placeholders.
constexpr ControlTemplate text(int16_t id, const char* caption, ui::DialogUnitsRect rect, uint32_t style = 0) {
  return {ControlClass::staticText, id, caption, ui::kStyleVisible | style, rect};
}
constexpr ControlTemplate button(int16_t id, const char* caption, ui::DialogUnitsRect rect, uint32_t style = 0) {
  return {ControlClass::button, id, caption, ui::kStyleVisible | ui::kStyleTabStop | style, rect};
}

// The bitmaps' rectangles are their pixel sizes in dialog units, rounded up.
constexpr ControlTemplate kAboutControls[] = {
    picture(136, {19, 8, 14, 13}),    // the maker's logo, 21 x 21
    picture(127, {37, 11, 74, 9}),    // the maker's wordmark, 110 x 14
    picture(131, {17, 29, 202, 46}),  // the product banner, 303 x 75
    button(5, "Visit Tawny Quince's website...", {17, 86, 202, 14}),
};

// 666 pixels at 1.5 pixels a unit make the width of 444; a card of another size needs a new
// rectangle here and a new size in kInfoBox.
constexpr ControlTemplate kInfoControls[] = {
    picture(145, {7, 7, 444, 264}),  // the quick-reference card, 666 x 428
};

// Both lines span 10 to 150 of the dialog's 160 units, so their centred text sits in the middle of
// the window. Id 2 is the percentage here, not a Cancel button as in kRefusalControls.
constexpr ControlTemplate kProgressControls[] = {
    text(3, "Rendering...", {10, 8, 140, 10}, ui::kStyleCentreText),
    text(2, "0%", {10, 22, 140, 10}, ui::kStyleCentreText),
};

constexpr ControlTemplate kThumbnailOpenControls[] = {
    text(1119, "", {0, 0, 300, 119}),                        // where the file dialog puts its standard controls
    text(123, "", {348, 21, 87, 80}, ui::kStyleSunkenEdge),  // the thumbnail
};

// The message and the button both end at 220, which leaves a margin of 10 in the dialog's width of
// 230.
constexpr ControlTemplate kRefusalControls[] = {
    picture(148, {10, 10, 22, 20}),
    text(-1,
         "The filter cannot run because your paint program does not support enough of the Photoshop 3.0 "
         "plug-in standard.",
         {42, 10, 178, 34}),
    button(2, "Cancel", {170, 50, 50, 14}, ui::kStyleDefaultButton),
};

// The width follows from the banner and the button below it: 17 + 202 + 17 = 236.
constexpr ui::DialogTemplate kAboutBox{"ABOUTBOX", "About", kDialogStyle, {0, 0, 236, 107}, 0, 0, kAboutControls};
constexpr ui::DialogTemplate kInfoBox{"RAZEV_INFO_BOX", "Info", kDialogStyle, {0, 0, 460, 284}, 0, 0, kInfoControls};
constexpr ui::DialogTemplate kProgress{"MONDO_PROGRESS", "PSD file progress", kDialogStyle, {0, 0, 160, 40}, 0, 0,
                                       kProgressControls};
// A child without caption or frame, because it is shown inside the file dialog and not as a window
// of its own.
constexpr ui::DialogTemplate kThumbnailOpen{
    "FANCY_OPEN4", "", ui::kStyleChild | ui::kStyleVisible, {0, 0, 453, 131}, 0, 0, kThumbnailOpenControls};
constexpr ui::DialogTemplate kRefusal{"REFUSAL2", "Plug-in error", kDialogStyle, {0, 0, 230, 72}, 0,
                                      0,          kRefusalControls};

}  // namespace

const ui::DialogTemplate& aboutBoxTemplate() { return kAboutBox; }
const ui::DialogTemplate& infoBoxTemplate() { return kInfoBox; }
const ui::DialogTemplate& progressTemplate() { return kProgress; }
const ui::DialogTemplate& thumbnailOpenTemplate() { return kThumbnailOpen; }
const ui::DialogTemplate& refusalTemplate() { return kRefusal; }

}  // namespace corvantix
