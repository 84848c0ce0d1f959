// The layer's own records of dialogs and controls, shared by the core and the adapter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/Drawing.h"

namespace corvantix::ui {

struct ComboItem {
  std::string text;
  int32_t imageIndex = -1;
};

struct Control {
  ControlClass controlClass = ControlClass::staticText;
  int32_t id = -1;
  uint32_t style = 0;
  std::string text;
  Rect windowRect;  // dialog client pixels
  bool visible = false, enabled = true, checked = false;
  int32_t imageId = -1;
  Picture picture;  // a bitmap static's picture, or a button's icon
  std::vector<Picture> comboImages;
  std::vector<ComboItem> comboItems;
  int32_t comboSelection = -1;
  bool hasTooltip = false;
  void* native = nullptr;  // the adapter's widget, when the control is one
};

// Pixels a control's window has outside its client area.
int32_t borderWidth(const Control& control);
// Controls the layer draws onto the face: statics, and owner-drawn buttons (over which lies a
// transparent widget for their input).
bool drawnOnFace(const Control& control);

struct Dialog {
  const DialogTemplate* dialogTemplate = nullptr;
  DialogProcedure procedure = nullptr;
  void* creationParameter = nullptr;
  Dialog* owner = nullptr;
  PictureLookup pictures = nullptr;
  bool child = false;  // lives inside another window (a file dialog's extra area)

  int32_t clientWidth = 0, clientHeight = 0;
  std::vector<uint8_t> face;  // RGBA8, clientWidth * 4 bytes per row
  std::vector<Control> controls;

  bool ended = false;
  int endCode = 0;
  bool needsPaint = false;
  bool shown = false;
  bool hasDialogTooltip = false;
  void* native = nullptr;  // the adapter's window
};

Control* findControl(Dialog& dialog, int32_t id);
const Control* findControl(const Dialog& dialog, int32_t id);

// Builds the records of a template; the adapter builds the windows after.
void buildDialog(Dialog& dialog, const DialogTemplate& dialogTemplate);

}  // namespace corvantix::ui
