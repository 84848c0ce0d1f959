#include <cstdlib>

#include "dialog/AuxWindows.h"
#include "dialog/ClickCommands.h"
#include "dialog/CommandButtons.h"
#include "dialog/CustomControls.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/InfoBox.h"
#include "dialog/MemoryDots.h"
#include "dialog/PresetsPageCommand.h"
#include "dialog/PreviewPane.h"
#include "dialog/PreviewPaneParts.h"
#include "dialog/PsdExportCommand.h"
#include "dialog/UndoSteps.h"
#include "dialog/ValueTransfer.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::dialog {

namespace {

bool pickColour(int32_t id) { return PickSwatchColor(id); }

bool zoom(int32_t id) { return OnZoomCommand(id); }

bool dotCommand(int32_t id) { return OnDotCommand(id - kFirstMemoryDotId); }

bool dotPreviewCommand(int32_t) { return OnDotPreviewCommand(); }

bool showAbout(int32_t) {
  if (session.host.showAboutBox) session.host.showAboutBox();
  return false;
}

bool showInfo(int32_t) {
  ShowInfoBox();
  return false;
}

// In the order the click chain runs them.
constexpr ClickRow kClickCommands[] = {
    {-1, ControlKind::ColorSwatch, pickColour},
    {kZoomInId, ControlKind::IconButton, zoom},
    {kZoomOutId, ControlKind::IconButton, zoom},
    {kHundredPercentId, ControlKind::none, zoom},
    {-1, ControlKind::MemoryDot, dotCommand},
    {kDotPreviewId, ControlKind::DotPreview, dotPreviewCommand},
    {kLogoId, ControlKind::LogoImage, showAbout},
    {kInfoId, ControlKind::IconButton, showInfo},
    {kDiceId, ControlKind::IconButton, OnDiceCommand},
    {kEcceId, ControlKind::IconButton, OnEcceCommand},
    {kNextGlueId, ControlKind::IconButton, OnNextGlueCommand},
    {kResetId, ControlKind::IconButton, OnResetCommand},
    {kUndoId, ControlKind::IconButton, OnUndoCommand},
    {kLoadId, ControlKind::IconButton, OnLoadCommand},
    {kSaveId, ControlKind::IconButton, OnSaveCommand},
    {kPresetsPageId, ControlKind::IconButton, OnPresetsPageCommand},
    {kPsdExportId, ControlKind::IconButton, beginPsdExport},
};

const ClickRow* clickCommandOf(int32_t id) {
  for (const ClickRow& row : ClickCommands())
    if (row.id == id || (row.id < 0 && KindOf(id) == row.kind)) return &row;
  return nullptr;
}

// After Undo and after a clicked command that takes an undo step, no dot holds what is on screen.
void applyCurrentDotRule(int32_t id) {
  const bool dot = KindOf(id) == ControlKind::MemoryDot;
  if (id != kUndoId && (dot || UndoStepFor(id) == UndoStep::none)) return;
  for (int32_t index = 0; index < kMemoryDotCount; ++index) {
    if (session.dots.states[index] != DotState::current) continue;
    session.dots.states[index] = DotState::filled;
    DrawDot(kFirstMemoryDotId + index);
  }
}

void closeWithOk() {
  stopValueFieldTimer();
  ControlsToSettings();
  runState().window = nullptr;
  CloseAuxWindows();
  setHostResult(session.host.services.jobs, kPiNoError);
  ui::endDialog(*session.dialog, kOkId);
  runState().dialogResult = 1;
}

void closeWithCancel() {
  stopValueFieldTimer();
  restoreSnapshot(settings(), runState().cancelBackup);
  setHostResult(session.host.services.jobs, kPiUserCancelled);
  runState().window = nullptr;
  CloseAuxWindows();
  ui::endDialog(*session.dialog, kCancelId);
  runState().dialogResult = 2;
}

void onClick(int32_t id) {
  // A check box has changed its setting by the time its click arrives.
  bool changed = KindOf(id) == ControlKind::CheckBox;
  if (const ClickRow* row = clickCommandOf(id)) changed = row->handler(id);
  if (MainDialogEnded()) return;  // OK or Cancel came from inside the command's own loop
  RefreshZoomButtons();
  applyCurrentDotRule(id);
  FinishChange(UndoStepFor(id), changed);
  if (session.folderRefreshRunning) return;
  if (id == kOkId) closeWithOk();
  if (id == kCancelId) closeWithCancel();
}

}  // namespace

std::span<const ClickRow> ClickCommands() { return kClickCommands; }

void FinishChange(UndoStep step, bool renderAgain) {
  stopValueFieldTimer();
  if (renderAgain) {
    ControlsToSettings();
    if (settings().previewEnabled) {
      RenderPreview();
      DrawPreview();
    }
  }
  // After the render's value transfer, so that the step holds what the change left.
  TakeUndoStep(step);
}

void OnValueFieldTimer() { FinishChange(UndoStep::withoutSaving); }

void OnCommand(int32_t id, int32_t code) {
  const ControlKind kind = KindOf(id);
  if (kind == ControlKind::ComboBox && code == ui::kNotifyComboSelectionChange) {
    stateOf(id).value = ui::comboSelection(*session.dialog, id) + 1;
    FinishChange(UndoStep::withoutSaving);
    return;
  }
  if (code == ui::kNotifyEditChange) {
    if (kind == ControlKind::ValueField) OnValueFieldChanged(id);
    return;
  }
  if (code == ui::kNotifyClicked) onClick(id);
}

}  // namespace corvantix::dialog
