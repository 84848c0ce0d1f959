/*
 * Asks for a path and runs the progress window on it, unless an export window is already open.
 */
#include "dialog/PsdExportCommand.h"

#include "dialog/CommandButtons.h"
#include "dialog/FileDialogs.h"
#include "dialog/ProgressWindow.h"
#include "platform/ui/Dialog.h"

namespace corvantix::dialog {

bool beginPsdExport(DialogSession& session, int32_t) {
  if (ui::Dialog* window = ProgressWindow()) {
    ui::bringToTop(*window);
    return false;
  }
  const std::optional<std::string> path = RunFileDialog(session, FileDialogUse::psdExport, kPsdDefaultFileName);
  // The main dialog may have ended while the file dialog was up.
  if (!path || MainDialogEnded(session)) return false;
  RunProgressWindow(session, *path);
  return false;
}

}  // namespace corvantix::dialog
