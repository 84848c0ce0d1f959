/*
 * Turns press, move and release into drags, hover effects and commands. OnPress finds the control
 * under the pointer and records it in dragControl, OnMouseMove sends later moves to that control,
 * and OnRelease ends the drag with either a posted command or FinishChange. A negative dragControl
 * means that nothing is being dragged. For the preview area it is OnPreviewPress that sets it,
 * when the press starts a pan.
 */
#include "dialog/CustomControls.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/MemoryDots.h"
#include "dialog/PreviewPane.h"
#include "dialog/UndoSteps.h"

namespace corvantix::dialog {
namespace {

// Far from the positions a press inside a control can give, so the first move after it is not
// taken for a repeat: DragSlider returns early when the position equals the last one.
constexpr int16_t kNoLastPosition = -999;

bool capturesOnPress(ControlKind kind) {
  return kind == ControlKind::Slider || kind == ControlKind::DirectionPad || kind == ControlKind::MemoryDot ||
         kind == ControlKind::DotPreview || kind == ControlKind::LogoImage;
}

// Controls that run their command when released, wherever the button is let go.
bool commandOnRelease(ControlKind kind) {
  return kind == ControlKind::LogoImage || kind == ControlKind::MemoryDot || kind == ControlKind::DotPreview;
}

int32_t pressTarget(DialogSession& session, ui::Point point) {
  // Where rectangles overlap the lowest id wins, because the search stops at the first hit.
  for (int32_t id = 0; id < kControlIdCount; ++id) {
    if (!enabled(session, id) || !(capturesOnPress(KindOf(id)) || id == kPreviewAreaId)) continue;
    if (ui::hasControl(*session.dialog, id) && ui::contains(drawingRect(session, id), point)) return id;
  }
  return -1;
}

}  // namespace

void OnPress(DialogSession& session, ui::Point point) {
  const int32_t target = pressTarget(session, point);
  SettingsRecord& s = settings(session);
  if (target == kPreviewAreaId && s.previewEnabled) OnPreviewPress(session, point);
  s.panMoved = 0;
  if (target < 0 || !capturesOnPress(KindOf(target))) return;
  ui::setCapture(*session.dialog);
  s.dragControl = target;
  s.lastMouseX = kNoLastPosition;
  // The press is replayed as a move to the same point, so a click without motion already sets a
  // slider.
  ui::Message move;
  move.kind = ui::MessageKind::mouseMove;
  move.point = point;
  move.ctrl = ui::ctrlHeld();
  ui::postMessage(*session.dialog, move);
}

void OnRelease(DialogSession& session, ui::Point point) {
  ui::releaseCapture();
  SettingsRecord& s = settings(session);
  const int32_t id = s.dragControl;
  // A press at fit zoom places the sun without setting dragControl, so its release ends here and
  // adds no second undo step.
  if (id < 0) return;
  // A release that did not pan places the sun, and that is one undo step.
  const bool placed = id == kPreviewAreaId && OnPreviewRelease(session, point);
  const ControlKind kind = KindOf(id);
  if (kind == ControlKind::MemoryDot) {
    stateOf(session, id).value &= ~kDotPressedFlag;
    DrawDot(session, id);
  }
  if (commandOnRelease(kind)) {
    ui::Message command;
    command.kind = ui::MessageKind::command;
    command.id = id;
    command.code = ui::kNotifyClicked;
    ui::postMessage(*session.dialog, command);
    s.dragControl = -1;
    return;
  }
  FinishChange(session,
               id == kPreviewAreaId ? (placed ? UndoStep::withoutSaving : UndoStep::none) : UndoStepFor(session, id));
  s.dragControl = -1;
}

void OnMouseMove(DialogSession& session, ui::Point point, bool ctrl) {
  const int32_t dragged = settings(session).dragControl;
  if (dragged < 0) {
    applyCursorMode(session, ui::contains(drawingRect(session, kPreviewAreaId), point) ? CursorMode::pointingHand
                                                                                       : CursorMode::arrow);
    HoverDots(session, point);
  }
  if (dragged == kPreviewAreaId) {
    applyCursorMode(session, CursorMode::closedHand);
    OnPreviewDrag(session, point);
    return;
  }
  switch (dragged < 0 ? ControlKind::none : KindOf(dragged)) {
    case ControlKind::DirectionPad: DragPad(session, dragged, point, ctrl); break;
    case ControlKind::Slider: DragSlider(session, dragged, point); break;
    case ControlKind::MemoryDot: TrackDotPress(session, dragged, point); break;
    default: break;
  }
}

}  // namespace corvantix::dialog
