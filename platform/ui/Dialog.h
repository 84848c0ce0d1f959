// The window layer's dialogs: modal runs built from templates, their controls, timers, mouse
// capture and the posted-message queue. Everything runs on the thread that runs the dialogs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Message.h"
#include "platform/ui/Picture.h"

namespace corvantix::ui {

// What a modal run returns when there is no display to open a window on.
constexpr int kDialogCannotOpen = -1;

// The picture a kStyleBitmap static of a template shows, by its imageId.
using PictureLookup = Picture (*)(int32_t imageId);

struct ModalRequest {
  const DialogTemplate* dialogTemplate = nullptr;
  DialogProcedure procedure = nullptr;
  void* creationParameter = nullptr;  // handed to init
  Dialog* owner = nullptr;            // disabled while the dialog runs; null for none
  PictureLookup pictures = nullptr;
};

// The host application's window (an X11 window id), or 0 for none: dialogs without an owner of
// their own are kept above it, as the host's own dialogs are.
void setHostWindow(uintptr_t window);
uintptr_t hostWindow();

// Whether dialogs can open: a display answers (or the offscreen platform is asked for).
bool windowSystemAvailable();

// Runs the dialog until endDialog; returns its end code, or kDialogCannotOpen.
int runModalDialog(const ModalRequest& request);
// The run returns with code once the current message is handled.
void endDialog(Dialog& dialog, int code);
bool dialogEnded(const Dialog& dialog);

// Queued behind the message being handled; dropped when the dialog is gone by then.
void postMessage(Dialog& dialog, const Message& message);

// Timers send timer messages every period on the layer's clock until killed; setting an id
// again restarts it.
void setTimer(Dialog& dialog, int32_t id, int32_t periodMs);
void killTimer(Dialog& dialog, int32_t id);

// While captured, every mouse message goes to the dialog, wherever the pointer is.
void setCapture(Dialog& dialog);
void releaseCapture();
Dialog* capturedDialog();

// Whether Ctrl was held at the last input.
bool ctrlHeld();

void* creationParameter(const Dialog& dialog);
Dialog* ownerOf(const Dialog& dialog);

// ---- The dialog window (screen pixels) ----
Rect dialogWindowRect(const Dialog& dialog);  // the frame included
Rect dialogClientRect(const Dialog& dialog);  // (0, 0, width, height)
Point clientToScreen(const Dialog& dialog, Point client);
void moveDialog(Dialog& dialog, Point windowTopLeft);  // size and stacking unchanged
void setDialogClientSize(Dialog& dialog, int32_t width, int32_t height);
bool hasSystemMenu(const Dialog& dialog);  // a caption with a close box
void bringToTop(Dialog& dialog);
// Shows the face's changes on screen at once, for work that keeps the event loop waiting.
void repaintNow(Dialog& dialog);

struct ScreenMetrics {
  int32_t width = 0, height = 0;
  int32_t captionButtonWidth = 0;
};
ScreenMetrics screenMetrics();

// ---- Controls, by id; calls naming no control do nothing ----
bool hasControl(const Dialog& dialog, int32_t id);
// Rectangles in the dialog's client pixels; a sunken edge or border lies outside the client area.
Rect controlWindowRect(const Dialog& dialog, int32_t id);
Rect controlClientArea(const Dialog& dialog, int32_t id);
void moveControl(Dialog& dialog, int32_t id, const Rect& windowRect);
void placeControlClientArea(Dialog& dialog, int32_t id, const Rect& clientArea);
void showControl(Dialog& dialog, int32_t id, bool visible);
bool controlVisible(const Dialog& dialog, int32_t id);
void enableControl(Dialog& dialog, int32_t id, bool enabled);
bool controlEnabled(const Dialog& dialog, int32_t id);

// Setting an edit's text sends its kNotifyEditChange command before returning.
void setControlText(Dialog& dialog, int32_t id, std::string_view text);
std::string controlText(const Dialog& dialog, int32_t id);

void setChecked(Dialog& dialog, int32_t id, bool checked);
bool isChecked(const Dialog& dialog, int32_t id);

// A button's icon, shown centred in place of its caption; a static's picture.
void setButtonIcon(Dialog& dialog, int32_t id, const Picture& icon);
void setStaticPicture(Dialog& dialog, int32_t id, const Picture& picture);

// Combo boxes: an image list of 16 x 16 pictures, items showing one of them, one selection.
void setComboImages(Dialog& dialog, int32_t id, std::span<const Picture> images);
void addComboItem(Dialog& dialog, int32_t id, std::string_view text, int32_t imageIndex = -1);
int32_t comboItemCount(const Dialog& dialog, int32_t id);
void setComboSelection(Dialog& dialog, int32_t id, int32_t index);  // sends nothing
int32_t comboSelection(const Dialog& dialog, int32_t id);           // -1 for none

}  // namespace corvantix::ui
