/*
 * Runs a PSD export inside a modal progress window. RunProgressWindow keeps the request on its
 * stack and opens the window; init starts a timer, and its first tick runs the export, whose text
 * callback repaints the window directly. The request carries the result back, and a nonzero one is
 * reported after the window has closed.
 */
#include "dialog/ProgressWindow.h"

#include <cstdlib>

#include "dialog/CommandButtons.h"
#include "dialog/DialogSession.h"
#include "dialog/MessageDialog.h"
#include "dialog/PlaceDialog.h"
#include "export/PsdExport.h"
#include "export/PsdFile.h"
#include "platform/ui/Dialog.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {

namespace {

constexpr int32_t kProgressStageId = 3;

// Set on init and cleared once the modal run returns; beginPsdExport checks it through
// ProgressWindow to avoid a second export.
ui::Dialog* openWindow = nullptr;

struct ExportRequest {
  DialogSession& session;
  std::string path;
  // Stays 0 when the window closes before the timer fires, so no failure is reported.
  int result = 0;
};

// The export blocks the event loop: the text is painted as it changes. At 100 % the picture is
// rendered and the file is being written, which takes a while for a large one.
void showProgressText(const char* text) {
  if (!openWindow) return;
  ui::setControlText(*openWindow, kProgressTextId, text);
  // atoi reads the leading number and gives 0 for text without one, so such text leaves the stage
  // line alone.
  if (std::atoi(text) >= 100) ui::setControlText(*openWindow, kProgressStageId, "Writing...");
  ui::repaintNow(*openWindow);
}

std::string failureReason(int result) {
  if (result == kPsdFileNotOpened) return "it cannot be created or opened";
  if (result == kPsdBufferNotCreated) return "there is not enough memory to render the picture";
  return "writing it failed (the disk may be full)";
}

void finish(DialogSession& session, ui::Dialog& window) {
  ui::killTimer(window, kProgressTimer);
  applyCursorMode(session, CursorMode::arrow);
  ui::endDialog(window, ui::kIdOk);
}

bool progressProcedure(ui::Dialog& window, ui::Message& message) {
  auto& request = *static_cast<ExportRequest*>(ui::creationParameter(window));
  DialogSession& session = request.session;
  switch (message.kind) {
    case ui::MessageKind::init:
      openWindow = &window;
      placeDialog(window);
      ui::bringToTop(window);
      applyCursorMode(session, CursorMode::wait);
      ui::setTimer(window, kProgressTimer, kProgressDelayMs);
      return true;
    case ui::MessageKind::timer: {
      if (message.id != kProgressTimer) return false;
      // Stopped before the export, so that no further tick can start a second one.
      ui::killTimer(window, kProgressTimer);
      if (!MainDialogEnded(session)) {
        request.result = runPsdExport(request.path.c_str(), showProgressText, settings(session), *session.run.render,
                                      *session.run.work, session.host.services);
      }
      finish(session, window);
      return true;
    }
    case ui::MessageKind::close: finish(session, window); return true;
    default: return false;
  }
}

}  // namespace

ui::Dialog* ProgressWindow() { return openWindow; }

void RunProgressWindow(DialogSession& session, const std::string& path) {
  const ui::DialogTemplate* progressTemplate = findDialogTemplate("MONDO_PROGRESS");
  if (!progressTemplate) return;
  ExportRequest request{session, path};
  ui::runModalDialog({progressTemplate, progressProcedure, &request, nullptr, resourceBitmap});
  // Cleared before the message, so a new request cannot reach for the closed window while the
  // message is up.
  openWindow = nullptr;
  if (request.result != 0)
    showTextMessage("PSD file", "The PSD file " + path + " was not saved: " + failureReason(request.result) + ".");
}

}  // namespace corvantix::dialog
