/*
 * Runs two file dialogs in turn, then makes the page with the wait cursor showing; cancelling
 * either one ends the command.
 */
#include "dialog/PresetsPageCommand.h"

#include "dialog/CommandButtons.h"
#include "dialog/DialogSession.h"
#include "dialog/FileDialogs.h"
#include "export/CatalogCommands.h"

namespace corvantix::dialog {

bool OnPresetsPageCommand(DialogSession& session, int32_t) {
  if (!RunFileDialog(session, FileDialogUse::sourceFolder) || MainDialogEnded(session)) return false;
  const std::optional<std::string> page = RunFileDialog(session, FileDialogUse::catalogPage, "Corvantix presets.html");
  if (!page || MainDialogEnded(session)) return false;
  applyCursorMode(session, CursorMode::wait);
  // The folder is read from the settings, since the first dialog's returned path is only tested
  // for presence.
  presetsPageCommand(settings(session).sourceFolder, page->c_str(), *session.run.thumbnail.buffer);
  applyCursorMode(session, CursorMode::arrow);
  return false;
}

}  // namespace corvantix::dialog
