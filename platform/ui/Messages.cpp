// Sending and posting messages, with the defaults a window system gives unhandled ones.
#include <algorithm>
#include <deque>

#include "platform/ui/CoreInternals.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {

constexpr Rgb kDialogColour = 0xF0F0F0;

// The dialog is held by bare pointer and may be gone when its turn comes, so drainPostedMessages
// asks isLive before it follows the pointer.
struct Posted {
  Dialog* dialog;
  Message message;
};

std::deque<Posted>& postedQueue() {
  static std::deque<Posted> queue;
  return queue;
}

// A dialog without a Cancel control can still be cancelled; one whose Cancel is disabled ignores
// Escape and the default of the close box.
bool cancelAllowed(const Dialog& dialog) {
  const Control* cancel = findControl(dialog, kIdCancel);
  return !cancel || cancel->enabled;
}

Message command(int32_t id, int32_t code) {
  Message message;
  message.kind = MessageKind::command;
  message.id = id;
  message.code = code;
  return message;
}

}  // namespace

std::vector<Dialog*>& liveDialogs() {
  static std::vector<Dialog*> dialogs;
  return dialogs;
}

// Compares addresses without following the pointer, so it can be asked about a dialog that no
// longer exists; null is not live.
bool isLive(const Dialog* dialog) {
  const auto& dialogs = liveDialogs();
  return dialog && std::find(dialogs.begin(), dialogs.end(), dialog) != dialogs.end();
}

// The procedure writes its answers into message, where the caller reads them. False also comes
// back when a default was applied.
bool sendMessage(Dialog& dialog, Message& message) {
  const bool handled = dialog.procedure && dialog.procedure(dialog, message);
  if (handled) return true;
  switch (message.kind) {
    case MessageKind::eraseBackground: {
      DeviceContext dc = drawingContext(dialog);
      fillRect(dc, dialogClientRect(dialog), kDialogColour);
      break;
    }
    case MessageKind::close:
      // Posted, not sent, so the procedure gets the Cancel command after the close message has
      // returned.
      if (cancelAllowed(dialog)) postMessage(dialog, command(kIdCancel, kNotifyClicked));
      break;
    default: break;
  }
  return false;
}

void postMessage(Dialog& dialog, const Message& message) {
  postedQueue().push_back({&dialog, message});
  native::schedulePosted();
}

// Must run when a dialog goes away: a later dialog at the same address would pass isLive and
// receive the old one's messages. The order of the others is kept.
void forgetPostedMessages(const Dialog& dialog) {
  auto& queue = postedQueue();
  queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const Posted& p) { return p.dialog == &dialog; }),
              queue.end());
}

// Sets a flag, so several calls before the next pass lead to one paint. A hidden dialog keeps the
// flag until it is shown.
void invalidate(Dialog& dialog) {
  dialog.needsPaint = true;
  native::schedulePosted();
}

namespace {

// Each after the one before has returned. Input waits for them, so that what a press posted is
// handled before the release: a quick tap counts.
void drainPostedMessages() {
  auto& queue = postedQueue();
  while (!queue.empty()) {
    // Taken off the queue before it is sent, so a drain nested inside the procedure goes on with
    // the next message instead of repeating this one.
    Posted next = std::move(queue.front());
    queue.pop_front();
    if (isLive(next.dialog)) sendMessage(*next.dialog, next.message);
  }
}

}  // namespace

// Posted messages first; painting once none is left.
void processPostedMessages() {
  // Starts over after each paint, because painting may post messages or change the list of
  // dialogs. The loop ends when no shown dialog has needsPaint set, so it relies on paintDialog to
  // get that flag cleared.
  for (;;) {
    drainPostedMessages();
    auto& dialogs = liveDialogs();
    auto waiting = std::find_if(dialogs.begin(), dialogs.end(), [](Dialog* d) { return d->needsPaint && d->shown; });
    if (waiting == dialogs.end()) return;
    paintDialog(**waiting);
  }
}

void mouseInput(Dialog& dialog, MessageKind kind, Point client, bool ctrl) {
  drainPostedMessages();
  ctrlChanged(ctrl);
  // Checked after the drain, since a message just delivered may have ended the dialog. The Ctrl
  // state is passed on even then.
  if (dialog.ended) return;
  Message message;
  message.kind = kind;
  message.point = client;
  message.ctrl = ctrl;
  sendMessage(dialog, message);
}

// The focused text button wins, then the first button with the default style, then id 1. With the
// focus in an edit and no default button, the procedure gets command 1 even if no such control
// exists; a disabled button swallows the key.
void enterPressed(Dialog& dialog) {
  drainPostedMessages();
  if (dialog.ended) return;
  int32_t id = native::focusedControl(dialog);
  const Control* focused = findControl(dialog, id);
  // Only a text button, reached with Tab, takes Enter for itself; icon buttons are pictures.
  const bool focusedPushButton = focused && focused->controlClass == ControlClass::button &&
                                 !(focused->style & (kStyleAutoCheckBox | kStyleOwnerDraw | kStyleIconButton));
  if (!focusedPushButton) {
    auto isDefault = [](const Control& c) {
      return c.controlClass == ControlClass::button && (c.style & kStyleDefaultButton);
    };
    auto found = std::find_if(dialog.controls.begin(), dialog.controls.end(), isDefault);
    id = found != dialog.controls.end() ? found->id : kIdOk;
  }
  const Control* button = findControl(dialog, id);
  if (button && !button->enabled) return;
  Message message = command(id, kNotifyClicked);
  sendMessage(dialog, message);
}

void escapePressed(Dialog& dialog) {
  drainPostedMessages();
  if (dialog.ended || !cancelAllowed(dialog)) return;
  Message message = command(kIdCancel, kNotifyClicked);
  sendMessage(dialog, message);
}

void closeRequested(Dialog& dialog) {
  drainPostedMessages();
  if (dialog.ended) return;
  Message message;
  message.kind = MessageKind::close;
  sendMessage(dialog, message);
}

// An unhandled close merely posts Cancel, and closeRequested drains before it sends, so a second
// drain is needed to deliver that command. If the procedure still has not ended the dialog, it is
// ended here with id 2.
void windowDestroyed(Dialog& dialog) {
  closeRequested(dialog);
  drainPostedMessages();
  if (!dialog.ended) endDialog(dialog, kIdCancel);
}

void buttonClicked(Dialog& dialog, int32_t id) {
  drainPostedMessages();
  if (dialog.ended) return;
  Message message = command(id, kNotifyClicked);
  sendMessage(dialog, message);
}

// Older posted messages are handled before the record changes, and the record changes before the
// command goes out, so the procedure reads the new state when told of the click. editTyped and
// comboPicked keep the same order.
void checkClicked(Dialog& dialog, int32_t id, bool checked) {
  drainPostedMessages();
  if (Control* control = findControl(dialog, id)) control->checked = checked;
  buttonClicked(dialog, id);
}

void editTyped(Dialog& dialog, int32_t id, const std::string& text) {
  drainPostedMessages();
  if (Control* control = findControl(dialog, id)) control->text = text;
  if (dialog.ended) return;
  Message message = command(id, kNotifyEditChange);
  sendMessage(dialog, message);
}

void comboPicked(Dialog& dialog, int32_t id, int32_t index) {
  drainPostedMessages();
  if (Control* control = findControl(dialog, id)) control->comboSelection = index;
  if (dialog.ended) return;
  Message message = command(id, kNotifyComboSelectionChange);
  sendMessage(dialog, message);
}

// Does not drain the queue as the input functions do: the drawing is done within this call.
void drawOwnerItem(Dialog& dialog, int32_t id, uint32_t itemState) {
  const Control* control = findControl(dialog, id);
  if (!control || !control->visible || !dialog.shown || dialog.ended) return;
  Message message;
  message.kind = MessageKind::drawItem;
  message.id = id;
  message.itemRect = control->windowRect;
  message.itemState = itemState;
  sendMessage(dialog, message);
}

void fileSelectionChanged(Dialog& childArea, const std::string& path) {
  Message message;
  message.kind = MessageKind::notify;
  message.code = kNotifyFileSelectionChange;
  message.text = path;
  sendMessage(childArea, message);
}

}  // namespace corvantix::ui
