/*
 * Carries out the command buttons that replace, load or save the whole settings record, or step
 * its glue mode. A handler that changes the record copies it to the controls before it returns
 * true, because FinishChange then reads the controls back into the settings and stale controls
 * would undo the change.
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

bool showNamed(DialogSession& session, const char* name) {
  setSettingsText(settings(session).settingsName, name);
  SettingsToControls(session);
  DrawStatusLine(session);
  return true;
}

}  // namespace

bool MainDialogEnded(DialogSession& session) { return runState(session).dialogResult != 0; }

bool OnDiceCommand(DialogSession& session, int32_t) {
  diceSettings(*session.host.random, settings(session));
  return showNamed(session, "random settings");
}

bool OnEcceCommand(DialogSession& session, int32_t) {
  ecceSettings(*session.host.random, settings(session));
  return showNamed(session, "random settings");
}

bool OnNextGlueCommand(DialogSession& session, int32_t) {
  // Steps through 1 to 19 and wraps: 18 gives 19, and 19 % 19 + 1 gives 1.
  settings(session).glue = settings(session).glue % kGlueModeCount + 1;
  SettingsToControls(session);
  return true;
}

bool OnResetCommand(DialogSession& session, int32_t) {
  loadDefaults(settings(session));
  return showNamed(session, "plain settings");
}

bool OnUndoCommand(DialogSession& session, int32_t) {
  undo(*session.run.undo, settings(session), session.run.thumbnail);
  SettingsToControls(session);
  DrawStatusLine(session);
  return true;
}

bool OnLoadCommand(DialogSession& session, int32_t) {
  const std::optional<std::string> path = RunFileDialog(session, FileDialogUse::load);
  // OK or Cancel may have ended the main dialog while the file dialog ran; loading now would
  // overwrite settings that are already final.
  if (!path || MainDialogEnded(session)) return false;
  if (openChosenSettingsFile(path->c_str(), settings(session), session.run.thumbnail) != 0) return false;
  SettingsToControls(session);
  DrawStatusLine(session);
  return true;
}

bool OnSaveCommand(DialogSession& session, int32_t) {
  ControlsToSettings(session);  // a typed value not yet committed is saved as it shows
  // Made after the typed values are taken over, so that the picture stored with the file belongs
  // to the saved settings.
  MakePreviewThumbnail(session);
  normaliseSettingsName(settings(session));
  DrawStatusLine(session);
  const std::optional<std::string> path =
      RunFileDialog(session, FileDialogUse::save, withExtension(settings(session).settingsName, ""));
  if (!path || MainDialogEnded(session)) return false;
  saveSettingsToChosenFile(path->c_str(), settings(session), *session.run.thumbnail.buffer);
  DrawStatusLine(session);
  // Saving needs no new render, so it reports no change.
  return false;
}

}  // namespace corvantix::dialog
