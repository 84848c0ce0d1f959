/*
 * Turns the main dialog's notifications into commands and finishes what they change. OnCommand
 * sorts a notification by its code: a combo choice goes straight to FinishChange, an edit goes to
 * the value field code, and a click goes to onClick, which finds a handler in the click table,
 * updates the dots, calls FinishChange and at last handles OK and Cancel. FinishChange moves
 * control values into the settings, renders the preview if it is enabled, and then takes the undo
 * step. A handler may run a nested message loop, so the dialog can have ended by the time it
 * returns.
 */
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

bool pickColour(DialogSession& session, int32_t id) { return PickSwatchColor(session, id); }

bool zoom(DialogSession& session, int32_t id) { return OnZoomCommand(session, id); }

// The dot code counts from 0, so the first dot's id becomes index 0.
bool dotCommand(DialogSession& session, int32_t id) { return OnDotCommand(session, id - kFirstMemoryDotId); }

bool dotPreviewCommand(DialogSession& session, int32_t) { return OnDotPreviewCommand(session); }

bool showAbout(DialogSession& session, int32_t) {
  if (session.host.showAboutBox) session.host.showAboutBox();
  return false;
}

bool showInfo(DialogSession& session, int32_t) {
  ShowInfoBox(session);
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

// The first matching row wins. A row with an id matches whatever its kind says; a row with id -1
// matches by the control's kind, which is how one row serves all the swatches.
const ClickRow* clickCommandOf(int32_t id) {
  for (const ClickRow& row : ClickCommands())
    if (row.id == id || (row.id < 0 && KindOf(id) == row.kind)) return &row;
  return nullptr;
}

// After Undo and after a clicked command that takes an undo step, no dot holds what is on screen.
void applyCurrentDotRule(DialogSession& session, int32_t id) {
  const bool dot = KindOf(id) == ControlKind::MemoryDot;
  // A click on a dot leaves the marks as its own command set them. Undo skips this test and always
  // clears the current mark.
  if (id != kUndoId && (dot || UndoStepFor(session, id) == UndoStep::none)) return;
  for (int32_t index = 0; index < kMemoryDotCount; ++index) {
    if (session.dots.states[index] != DotState::current) continue;
    session.dots.states[index] = DotState::filled;
    DrawDot(session, kFirstMemoryDotId + index);
  }
}

// Takes over the control values first, so a value typed just before OK counts. The nonzero
// dialogResult is what makes MainDialogEnded true for commands still on the stack.
void closeWithOk(DialogSession& session) {
  stopValueFieldTimer(session);
  ControlsToSettings(session);
  runState(session).window = nullptr;
  CloseAuxWindows();
  setHostResult(session.host.services.jobs, kPiNoError);
  ui::endDialog(*session.dialog, kOkId);
  runState(session).dialogResult = 1;
}

// Puts the backup back instead of reading the controls, whose values are being discarded.
void closeWithCancel(DialogSession& session) {
  stopValueFieldTimer(session);
  restoreSnapshot(settings(session), runState(session).cancelBackup);
  setHostResult(session.host.services.jobs, kPiUserCancelled);
  runState(session).window = nullptr;
  CloseAuxWindows();
  ui::endDialog(*session.dialog, kCancelId);
  runState(session).dialogResult = 2;
}

void onClick(DialogSession& session, int32_t id) {
  // A check box has changed its setting by the time its click arrives.
  bool changed = KindOf(id) == ControlKind::CheckBox;
  // A handler's answer replaces the check box default; a click without a row keeps it.
  if (const ClickRow* row = clickCommandOf(id)) changed = row->handler(session, id);
  if (MainDialogEnded(session)) return;  // OK or Cancel came from inside the command's own loop
  RefreshZoomButtons(session);
  applyCurrentDotRule(session, id);
  FinishChange(session, UndoStepFor(session, id), changed);
  // While this flag is set, OK and Cancel do not close the dialog.
  if (session.folderRefreshRunning) return;
  if (id == kOkId) closeWithOk(session);
  if (id == kCancelId) closeWithCancel(session);
}

}  // namespace

std::span<const ClickRow> ClickCommands() { return kClickCommands; }

void FinishChange(DialogSession& session, UndoStep step, bool renderAgain) {
  stopValueFieldTimer(session);
  if (renderAgain) {
    ControlsToSettings(session);
    if (settings(session).previewEnabled) {
      RenderPreview(session);
      DrawPreview(session);
    }
  }
  // After the render's value transfer, so that the step holds what the change left.
  TakeUndoStep(session, step);
}

void OnValueFieldTimer(DialogSession& session) { FinishChange(session, UndoStep::withoutSaving); }

void OnCommand(DialogSession& session, int32_t id, int32_t code) {
  const ControlKind kind = KindOf(id);
  if (kind == ControlKind::ComboBox && code == ui::kNotifyComboSelectionChange) {
    // The selection counts from 0 and the stored value from 1, so the first item is stored as 1.
    stateOf(session, id).value = ui::comboSelection(*session.dialog, id) + 1;
    FinishChange(session, UndoStep::withoutSaving);
    return;
  }
  if (code == ui::kNotifyEditChange) {
    if (kind == ControlKind::ValueField) OnValueFieldChanged(session, id);
    return;
  }
  if (code == ui::kNotifyClicked) onClick(session, id);
}

}  // namespace corvantix::dialog
