#include "dialog/CustomControls.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/MemoryDots.h"
#include "dialog/PreviewPane.h"
#include "dialog/UndoSteps.h"

namespace corvantix::dialog {
namespace {

constexpr int16_t kNoLastPosition = -999;

bool capturesOnPress(ControlKind kind) {
  return kind == ControlKind::Slider || kind == ControlKind::DirectionPad || kind == ControlKind::MemoryDot ||
         kind == ControlKind::DotPreview || kind == ControlKind::LogoImage;
}

// Controls that run their command when released, wherever the button is let go.
bool commandOnRelease(ControlKind kind) {
  return kind == ControlKind::LogoImage || kind == ControlKind::MemoryDot || kind == ControlKind::DotPreview;
}

int32_t pressTarget(ui::Point point) {
  for (int32_t id = 0; id < kControlIdCount; ++id) {
    if (!enabled(id) || !(capturesOnPress(KindOf(id)) || id == kPreviewAreaId)) continue;
    if (ui::hasControl(*session.dialog, id) && ui::contains(drawingRect(id), point)) return id;
  }
  return -1;
}

}  // namespace

void OnPress(ui::Point point) {
  const int32_t target = pressTarget(point);
  SettingsRecord& s = settings();
  if (target == kPreviewAreaId && s.previewEnabled) OnPreviewPress(point);
  s.panMoved = 0;
  if (target < 0 || !capturesOnPress(KindOf(target))) return;
  ui::setCapture(*session.dialog);
  s.dragControl = target;
  s.lastMouseX = kNoLastPosition;
  ui::Message move;
  move.kind = ui::MessageKind::mouseMove;
  move.point = point;
  move.ctrl = ui::ctrlHeld();
  ui::postMessage(*session.dialog, move);
}

void OnRelease(ui::Point point) {
  ui::releaseCapture();
  SettingsRecord& s = settings();
  const int32_t id = s.dragControl;
  if (id < 0) return;
  // A release that did not pan places the sun, and that is one undo step.
  const bool placed = id == kPreviewAreaId && OnPreviewRelease(point);
  const ControlKind kind = KindOf(id);
  if (kind == ControlKind::MemoryDot) {
    stateOf(id).value &= ~kDotPressedFlag;
    DrawDot(id);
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
  FinishChange(id == kPreviewAreaId ? (placed ? UndoStep::withoutSaving : UndoStep::none) : UndoStepFor(id));
  s.dragControl = -1;
}

void OnMouseMove(ui::Point point, bool ctrl) {
  const int32_t dragged = settings().dragControl;
  if (dragged < 0) {
    applyCursorMode(ui::contains(drawingRect(kPreviewAreaId), point) ? CursorMode::pointingHand : CursorMode::arrow);
    HoverDots(point);
  }
  if (dragged == kPreviewAreaId) {
    applyCursorMode(CursorMode::closedHand);
    OnPreviewDrag(point);
    return;
  }
  switch (dragged < 0 ? ControlKind::none : KindOf(dragged)) {
    case ControlKind::DirectionPad: DragPad(dragged, point, ctrl); break;
    case ControlKind::Slider: DragSlider(dragged, point); break;
    case ControlKind::MemoryDot: TrackDotPress(dragged, point); break;
    default: break;
  }
}

}  // namespace corvantix::dialog
