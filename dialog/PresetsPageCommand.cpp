/*
 * Asks for a source file and then for a page name, and writes the page of presets for the folder
 * in the settings; cancelling either dialog, or the main dialog ending meanwhile, stops it.
 */
#include "dialog/PresetsPageCommand.h"

#include "dialog/CommandButtons.h"
#include "dialog/DialogSession.h"
#include "dialog/FileDialogs.h"
#include "export/CatalogCommands.h"

namespace corvantix::dialog {

bool OnPresetsPageCommand(int32_t) {
  if (!RunFileDialog(FileDialogUse::sourceFolder) || MainDialogEnded()) return false;
  const std::optional<std::string> page = RunFileDialog(FileDialogUse::catalogPage, "Corvantix presets.html");
  if (!page || MainDialogEnded()) return false;
  applyCursorMode(CursorMode::wait);
  presetsPageCommand(settings().sourceFolder, page->c_str(), *session.run.thumbnail.buffer);
  applyCursorMode(CursorMode::arrow);
  // False on success too, because the settings are unchanged.
  return false;
}

}  // namespace corvantix::dialog
