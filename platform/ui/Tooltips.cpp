// One tip at a time: it shows after the pointer rests on a tool, asks the tool's dialog for
// its text, and goes when the pointer leaves, a button is pressed, or its time is up.
#include "platform/ui/Tooltips.h"

#include "platform/ui/CoreInternals.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiClock.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {

// Dismissed differs from idle in that the tool is remembered: further moves over it start no new
// wait until the pointer leaves or reaches another tool.
enum class Phase { idle, waiting, shown, dismissed };

struct TooltipState {
  Phase phase = Phase::idle;
  Dialog* dialog = nullptr;
  int32_t toolId = 0;  // the control's id, 0 for the dialog-wide tool
  Point screenPoint;
  int64_t deadline = -1;
  std::string text;
} tip;

// Leaves the shown state through the window system only if a tip is up. The dialog is cleared for
// idle alone, because a dismissed tip must still recognise its tool in onTool.
void hideTip(Phase next) {
  if (tip.phase == Phase::shown) native::hideTooltip();
  tip.phase = next;
  tip.deadline = -1;
  if (next == Phase::idle) tip.dialog = nullptr;
  rescheduleWake();
}

bool onTool(const Dialog& dialog, int32_t toolId) {
  return tip.phase != Phase::idle && tip.dialog == &dialog && tip.toolId == toolId;
}

}  // namespace

void tooltipInput(Dialog& dialog, int32_t toolId, MessageKind kind, Point screenPoint) {
  // This kind stands for the pointer leaving the tool. A leave from a tool that is not the current
  // one is ignored, so a late one cannot end its successor's wait.
  if (kind == MessageKind::nonClientMouseMove) {
    if (onTool(dialog, toolId)) hideTip(Phase::idle);
    return;
  }
  if (kind != MessageKind::mouseMove) {
    // What remains is a button message. The tool is recorded even when no tip was waiting, so that
    // moves after the click do not bring one up.
    hideTip(Phase::dismissed);
    tip.dialog = &dialog;
    tip.toolId = toolId;
    return;
  }
  const bool sameTool = onTool(dialog, toolId);
  if (sameTool && tip.phase != Phase::waiting) return;
  if (!sameTool) hideTip(Phase::idle);
  // Each move while waiting pushes the deadline back: moves at 0 and 300 ms give 500 and then 800.
  // The tip will appear at the last of these points.
  tip.phase = Phase::waiting;
  tip.dialog = &dialog;
  tip.toolId = toolId;
  tip.screenPoint = screenPoint;
  tip.deadline = uiClockMs() + kTooltipDelayMs;  // the pointer must rest this long
  rescheduleWake();
}

int64_t tooltipDeadline() { return tip.deadline; }

void tooltipDeadlineReached() {
  // The one deadline serves two phases: while waiting it ends the rest delay, and while shown it
  // ends the display time.
  if (tip.phase == Phase::shown) {
    hideTip(Phase::dismissed);
    return;
  }
  if (tip.phase != Phase::waiting || !isLive(tip.dialog)) {
    hideTip(Phase::idle);
    return;
  }
  Message request;
  request.kind = MessageKind::notify;
  request.id = tip.toolId;
  request.code = kNotifyTooltipText;
  sendMessage(*tip.dialog, request);
  // The procedure runs inside sendMessage and can call hideTooltip or cause input that changes the
  // phase, so the state is checked again before anything is shown.
  if (tip.phase != Phase::waiting) return;  // the procedure hid it meanwhile
  if (request.text.empty()) {
    // Dismissed rather than idle, so the procedure is not asked again at every pause over the same
    // tool.
    hideTip(Phase::dismissed);
    return;
  }
  tip.text = request.text;
  tip.phase = Phase::shown;
  tip.deadline = uiClockMs() + kTooltipShowMs;
  native::showTooltip(tip.text, tip.screenPoint);
  rescheduleWake();
}

void forgetTooltips(const Dialog& dialog) {
  if (tip.dialog == &dialog) hideTip(Phase::idle);
}

void addControlTooltip(Dialog& dialog, int32_t id) {
  Control* control = findControl(dialog, id);
  if (!control || control->hasTooltip) return;
  control->hasTooltip = true;
  // The flag alone does nothing to an existing widget; syncing lets the adapter start watching its
  // mouse input. A static has no widget to sync.
  if (control->controlClass != ControlClass::staticText) native::syncControl(dialog, *control);
}

void addDialogTooltip(Dialog& dialog) { dialog.hasDialogTooltip = true; }

void relayToTooltip(Dialog& dialog, const Message& mouseMessage) {
  if (!dialog.hasDialogTooltip) return;
  const bool inside = isClientMouseMessage(mouseMessage.kind) && contains(dialogClientRect(dialog), mouseMessage.point);
  // A message outside the client area, or of a non-client kind, is passed on as a leave, so the
  // dialog-wide tip ends at the client's edge.
  tooltipInput(dialog, 0, inside ? mouseMessage.kind : MessageKind::nonClientMouseMove,
               clientToScreen(dialog, mouseMessage.point));
}

void hideTooltip(Dialog& dialog) {
  // Idle forgets the tool, so the next move over the client area starts a fresh wait. A control's
  // own tip has another tool id and stays.
  if (onTool(dialog, 0)) hideTip(Phase::idle);
}

void pointerOverControl(Dialog& dialog, int32_t id, MessageKind kind, Point screenPoint) {
  const Control* control = findControl(dialog, id);
  if (control && control->hasTooltip) tooltipInput(dialog, id, kind, screenPoint);
}

// The empty point does no harm, since tooltipInput returns for this kind before it reads the
// point.
void pointerLeftControl(Dialog& dialog, int32_t id) { tooltipInput(dialog, id, MessageKind::nonClientMouseMove, {}); }

std::optional<ShownTooltip> shownTooltip() {
  if (tip.phase != Phase::shown) return std::nullopt;
  return ShownTooltip{tip.text, tip.screenPoint};
}

}  // namespace corvantix::ui
