// Control operations by id: the record changes, then the widget or the face follows.
#include <algorithm>

#include "platform/ui/CoreInternals.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {

// The selection field of a drop-down list; the rest of its window rectangle is the list's.
constexpr int32_t kComboFieldHeight = 16;

// After a change to a control: a widget takes the new record; the layer redraws what it draws
// itself, and the parent's face where a drawn control moved or vanished.
void changed(Dialog& dialog, Control& control, bool uncovers) {
  // Statics skip the widget because they exist only on the face. An owner-drawn button takes both
  // paths: its widget is synced here and its picture is drawn below.
  if (control.controlClass != ControlClass::staticText) native::syncControl(dialog, control);
  if (!drawnOnFace(control)) return;
  // A control that moved or vanished leaves its old pixels on the face, so the whole dialog is
  // repainted. Otherwise drawing the control over itself is enough, and is left out while the
  // dialog or the control is hidden.
  if (uncovers) {
    invalidate(dialog);
  } else if (dialog.shown && control.visible) {
    drawFaceControl(dialog, control);
  }
}

}  // namespace

// False for id -1 even when controls carry it, since findControl never matches that id.
bool hasControl(const Dialog& dialog, int32_t id) { return findControl(dialog, id) != nullptr; }

Rect controlWindowRect(const Dialog& dialog, int32_t id) {
  const Control* control = findControl(dialog, id);
  if (!control) return {};
  Rect rect = control->windowRect;
  // Cuts a combo down to its selection field: top 10 and bottom 110 give bottom 26, while a bottom
  // of 20 stays 20. The record itself keeps the full height.
  if (control->controlClass == ControlClass::comboBox || control->controlClass == ControlClass::comboBoxEx)
    rect.bottom = std::min(rect.bottom, rect.top + kComboFieldHeight);
  return rect;
}

// Takes off the border that placeControlClientArea adds. For a combo it starts from the cut
// rectangle, so the drop-down list is not part of the result.
Rect controlClientArea(const Dialog& dialog, int32_t id) {
  const Control* control = findControl(dialog, id);
  return control ? grown(controlWindowRect(dialog, id), -borderWidth(*control)) : Rect{};
}

void moveControl(Dialog& dialog, int32_t id, const Rect& windowRect) {
  Control* control = findControl(dialog, id);
  // Compares with the recorded rectangle, which for a combo includes the list, not with what
  // controlWindowRect reports. An equal rectangle costs no repaint.
  if (!control || control->windowRect == windowRect) return;
  control->windowRect = windowRect;
  // A hidden control has no pixels on the face to uncover, so moving it asks for no repaint of the
  // dialog.
  changed(dialog, *control, control->visible);
}

void placeControlClientArea(Dialog& dialog, int32_t id, const Rect& clientArea) {
  if (const Control* control = findControl(dialog, id))
    moveControl(dialog, id, grown(clientArea, borderWidth(*control)));
}

void showControl(Dialog& dialog, int32_t id, bool visible) {
  Control* control = findControl(dialog, id);
  if (!control || control->visible == visible) return;
  control->visible = visible;
  // Hiding uncovers what lay beneath and repaints the dialog; showing only draws the control.
  changed(dialog, *control, !visible);
}

bool controlVisible(const Dialog& dialog, int32_t id) {
  const Control* control = findControl(dialog, id);
  return control && control->visible;
}

void enableControl(Dialog& dialog, int32_t id, bool enabled) {
  Control* control = findControl(dialog, id);
  if (!control || control->enabled == enabled) return;
  control->enabled = enabled;
  // The control keeps its place, so it is redrawn without repainting the dialog around it.
  changed(dialog, *control, false);
}

bool controlEnabled(const Dialog& dialog, int32_t id) {
  const Control* control = findControl(dialog, id);
  return control && control->enabled;
}

// Equal text is not filtered out, so an edit sends its command on each call. The record changes
// first, and a handler that reads controlText gets the new text. A handler that sets the same edit
// again is entered again before this call returns, so it needs a condition that stops it.
void setControlText(Dialog& dialog, int32_t id, std::string_view text) {
  Control* control = findControl(dialog, id);
  if (!control) return;
  control->text.assign(text);
  changed(dialog, *control, false);
  if (control->controlClass == ControlClass::edit) {
    Message message;
    message.kind = MessageKind::command;
    message.id = id;
    message.code = kNotifyEditChange;
    sendMessage(dialog, message);
  }
}

std::string controlText(const Dialog& dialog, int32_t id) {
  const Control* control = findControl(dialog, id);
  return control ? control->text : std::string();
}

void setChecked(Dialog& dialog, int32_t id, bool checked) {
  Control* control = findControl(dialog, id);
  if (!control || control->checked == checked) return;
  control->checked = checked;
  changed(dialog, *control, false);
}

bool isChecked(const Dialog& dialog, int32_t id) {
  const Control* control = findControl(dialog, id);
  return control && control->checked;
}

void setButtonIcon(Dialog& dialog, int32_t id, const Picture& icon) {
  Control* control = findControl(dialog, id);
  // Statics share the picture field but are set through setStaticPicture; here they are left
  // alone.
  if (!control || control->controlClass != ControlClass::button) return;
  control->picture = icon;
  changed(dialog, *control, false);
}

void setStaticPicture(Dialog& dialog, int32_t id, const Picture& picture) {
  Control* control = findControl(dialog, id);
  if (!control || control->controlClass != ControlClass::staticText) return;
  control->picture = picture;
  changed(dialog, *control, false);
}

namespace {

// Gives null for an id that names another class as well as for an unknown one, so the combo
// functions need just one check.
Control* findCombo(Dialog& dialog, int32_t id) {
  Control* control = findControl(dialog, id);
  const bool combo =
      control && (control->controlClass == ControlClass::comboBox || control->controlClass == ControlClass::comboBoxEx);
  return combo ? control : nullptr;
}

}  // namespace

// Replaces the whole list and copies the pictures' records. Items keep their image numbers, which
// from then on refer to the new list.
void setComboImages(Dialog& dialog, int32_t id, std::span<const Picture> images) {
  Control* control = findCombo(dialog, id);
  if (!control) return;
  control->comboImages.assign(images.begin(), images.end());
  changed(dialog, *control, false);
}

// Items are numbered from 0 in the order they are added. The selection stays as it was, -1 until
// one is set.
void addComboItem(Dialog& dialog, int32_t id, std::string_view text, int32_t imageIndex) {
  Control* control = findCombo(dialog, id);
  if (!control) return;
  control->comboItems.push_back({std::string(text), imageIndex});
  changed(dialog, *control, false);
}

int32_t comboItemCount(const Dialog& dialog, int32_t id) {
  // The cast only lets findCombo serve const callers; nothing is written through the pointer.
  const Control* control = findCombo(const_cast<Dialog&>(dialog), id);
  return control ? int32_t(control->comboItems.size()) : 0;
}

// Checks against the items present now, so they must be added first: with three items, 2 is kept,
// while 3 or -4 clears the selection to -1.
void setComboSelection(Dialog& dialog, int32_t id, int32_t index) {
  Control* control = findCombo(dialog, id);
  if (!control) return;
  control->comboSelection = index >= 0 && index < int32_t(control->comboItems.size()) ? index : -1;
  changed(dialog, *control, false);
}

// -1 stands both for no selection and for an id that names no combo.
int32_t comboSelection(const Dialog& dialog, int32_t id) {
  const Control* control = findCombo(const_cast<Dialog&>(dialog), id);
  return control ? control->comboSelection : -1;
}

}  // namespace corvantix::ui
