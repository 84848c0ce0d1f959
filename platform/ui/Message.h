#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Geometry.h"

namespace corvantix::ui {

struct Dialog;

// What a dialog's procedure is told, in the order a window system tells it: init first, then
// erase background and paint when the window shows, input and timers as they come.
enum class MessageKind : uint8_t {
  init,             // creationParameter; sent before the dialog shows
  eraseBackground,  // unhandled: the face is filled with the dialog colour
  paint,
  drawItem,       // an owner-drawn button: id, itemRect (dialog client pixels), itemState
  controlColour,  // a visible static is about to paint: id; answer with paintNothing
  mouseMove,      // point (client pixels), ctrl
  leftButtonDown,
  leftButtonUp,
  rightButtonDown,
  rightButtonUp,
  nonClientMouseMove,  // the pointer left the client area
  timer,               // id: the timer's
  command,             // id: the control's; code: a NotifyCode
  notify,              // id: the control's (0 for a dialog-wide tool); code: a NotifyCode; text
  close,               // the close box; unhandled, it becomes the command Cancel (id 2)
};

// Command and notify codes.
enum NotifyCode : int32_t {
  kNotifyClicked = 0,
  kNotifyComboSelectionChange = 1,    // the user picked a combo item (never the program)
  kNotifyEditChange = 0x300,          // an edit's text changed, typed or set by the program
  kNotifyTooltipText = -530,          // answer with text; empty shows no tip
  kNotifyFileSelectionChange = -602,  // text: the selected file's full path
};

// Item states of drawItem.
enum ItemState : uint32_t { kItemSelected = 1u << 0, kItemFocused = 1u << 4 };

// The standard command ids.
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;

// A message: a kind and its parameters, plus the answers some kinds take back.
struct Message {
  MessageKind kind = MessageKind::paint;
  int32_t id = 0;
  int32_t code = 0;
  Point point;
  bool ctrl = false;  // Ctrl was held when a mouse message arose
  uint32_t itemState = 0;
  Rect itemRect;
  void* creationParameter = nullptr;
  std::string text;           // a selected path in; a tooltip text out
  bool paintNothing = false;  // answer to controlColour: the static draws only its text or picture
};

// Returns whether it handled the message; unhandled messages get the window system's default.
using DialogProcedure = bool (*)(Dialog& dialog, Message& message);

// Client-area mouse messages (not the non-client move).
inline bool isClientMouseMessage(MessageKind kind) {
  return kind >= MessageKind::mouseMove && kind <= MessageKind::rightButtonUp;
}

}  // namespace corvantix::ui
