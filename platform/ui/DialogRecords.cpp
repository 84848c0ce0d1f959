/*
 * Turns a dialog template into the record the core and the adapter work on: its size, a grey face
 * buffer and one control per template item, with dialog units converted to pixels on the way. The
 * picture lookup must be in the record before buildDialog runs, as it is called for items that
 * name an image. Lookups by id return pointers into the control list, valid only until that list
 * is rebuilt or grows.
 */
#include "platform/ui/DialogRecords.h"

#include <algorithm>

namespace corvantix::ui {

namespace {

constexpr uint8_t kFaceGrey = 0xF0;

Rect pixelRect(const DialogUnitsRect& units) {
  // Position and size are converted separately, so equal sizes in units give equal sizes in pixels
  // wherever the control stands.
  const int32_t left = dialogUnitsToPixelsX(units.x), top = dialogUnitsToPixelsY(units.y);
  return {left, top, left + dialogUnitsToPixelsX(units.width), top + dialogUnitsToPixelsY(units.height)};
}

}  // namespace

int32_t borderWidth(const Control& control) { return (control.style & (kStyleSunkenEdge | kStyleBorder)) ? 1 : 0; }

bool drawnOnFace(const Control& control) {
  return control.controlClass == ControlClass::staticText ||
         (control.controlClass == ControlClass::button && (control.style & kStyleOwnerDraw));
}

Control* findControl(Dialog& dialog, int32_t id) {
  // -1 marks controls without an id and never matches; of several controls with the same id, the
  // first in template order is found.
  auto found = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                            [id](const Control& control) { return control.id == id && id != -1; });
  return found == dialog.controls.end() ? nullptr : &*found;
}

const Control* findControl(const Dialog& dialog, int32_t id) { return findControl(const_cast<Dialog&>(dialog), id); }

void buildDialog(Dialog& dialog, const DialogTemplate& dialogTemplate) {
  // Only the address is kept, and later calls read the style and position through it, so the
  // template must outlive the dialog.
  dialog.dialogTemplate = &dialogTemplate;
  dialog.child = (dialogTemplate.style & kStyleChild) != 0;
  const Rect rect = pixelRect(dialogTemplate.rect);
  // A pixel size in the template wins over the one in dialog units, separately for width and
  // height.
  dialog.clientWidth = dialogTemplate.clientWidth > 0 ? dialogTemplate.clientWidth : width(rect);
  dialog.clientHeight = dialogTemplate.clientHeight > 0 ? dialogTemplate.clientHeight : height(rect);
  // Four bytes per pixel, so 100 x 50 takes 20000; a negative side counts as 0. The fill makes
  // alpha opaque, and the loop then replaces only the three colour bytes.
  dialog.face.assign(size_t(std::max(dialog.clientWidth, 0)) * size_t(std::max(dialog.clientHeight, 0)) * 4, 0xFF);
  for (size_t i = 0; i < dialog.face.size(); i += 4)
    dialog.face[i] = dialog.face[i + 1] = dialog.face[i + 2] = kFaceGrey;

  dialog.controls.clear();
  for (const ControlTemplate& item : dialogTemplate.controls) {
    Control control;
    control.controlClass = item.controlClass;
    control.id = item.id;
    control.style = item.style;
    control.text = item.caption ? item.caption : "";
    control.windowRect = pixelRect(item.rect);
    control.visible = (item.style & kStyleVisible) != 0;
    control.enabled = (item.style & kStyleDisabled) == 0;
    control.imageId = item.imageId;
    if (item.imageId >= 0 && dialog.pictures) control.picture = dialog.pictures(item.imageId);
    // Needs the picture's pixels as well as the style; without them the template's size stays.
    // With a border and left at 10, a picture 32 wide puts right at 10 + 32 + 2 = 44.
    if (control.picture.rgba && (item.style & kStyleBitmap)) {
      // A bitmap static takes the size of its picture.
      control.windowRect.right = control.windowRect.left + control.picture.width + 2 * borderWidth(control);
      control.windowRect.bottom = control.windowRect.top + control.picture.height + 2 * borderWidth(control);
    }
    dialog.controls.push_back(std::move(control));
  }
}

}  // namespace corvantix::ui
