/*
 * Runs the command buttons on the session's shared settings record. Most handlers change the
 * record first, then copy it to the controls, and return true so that onClick in Commands.cpp
 * renders again. Save goes the other way, taking the controls' values into the record, and returns
 * false. Load and Save run a file dialog during which the main dialog may end, so both check for
 * that before they go on.
 */
#include "dialog/CommandButtons.h"

#include "dialog/CustomControls.h"
#include "dialog/DialogSession.h"
#include "dialog/FileDialogs.h"
#include "dialog/PreviewThumbnail.h"
#include "dialog/ValueTransfer.h"
#include "settings/RandomSettings.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsDialogFiles.h"
#include "settings/TextHelpers.h"

namespace corvantix::dialog {

namespace {

constexpr int32_t kGlueModeCount = 19;

bool showNamed(const char* name) {
  setSettingsText(settings().settingsName, name);
  SettingsToControls();
  DrawStatusLine();
  return true;
}

}  // namespace

bool MainDialogEnded() { return runState().dialogResult != 0; }

bool OnDiceCommand(int32_t) {
  diceSettings(*session.host.random, settings());
  return showNamed("random settings");
}

bool OnEcceCommand(int32_t) {
  ecceSettings(*session.host.random, settings());
  return showNamed("random settings");
}

bool OnNextGlueCommand(int32_t) {
  // Steps through 1 to 19 and wraps: 18 % 19 + 1 is 19, and 19 % 19 + 1 is 1.
  settings().glue = settings().glue % kGlueModeCount + 1;
  SettingsToControls();
  return true;
}

bool OnResetCommand(int32_t) {
  loadDefaults(settings());
  return showNamed("plain settings");
}

bool OnUndoCommand(int32_t) {
  undo(*session.run.undo, settings(), session.run.thumbnail);
  SettingsToControls();
  DrawStatusLine();
  return true;
}

bool OnLoadCommand(int32_t) {
  const std::optional<std::string> path = RunFileDialog(FileDialogUse::load);
  if (!path || MainDialogEnded()) return false;
  // Any nonzero result counts as a failed load: the controls are not refreshed and no render is
  // asked for.
  if (openChosenSettingsFile(path->c_str(), settings(), session.run.thumbnail) != 0) return false;
  SettingsToControls();
  DrawStatusLine();
  return true;
}

bool OnSaveCommand(int32_t) {
  ControlsToSettings();  // a typed value not yet committed is saved as it shows
  MakePreviewThumbnail();
  normaliseSettingsName(settings());
  DrawStatusLine();
  const std::optional<std::string> path =
      RunFileDialog(FileDialogUse::save, withExtension(settings().settingsName, ""));
  if (!path || MainDialogEnded()) return false;
  saveSettingsToChosenFile(path->c_str(), settings(), *session.run.thumbnail.buffer);
  DrawStatusLine();
  return false;
}

}  // namespace corvantix::dialog
