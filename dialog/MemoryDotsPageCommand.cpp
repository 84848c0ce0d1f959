/*
 * Asks where the page should go, notes which dots hold settings, and passes both with the run's
 * rendering parts to the page command.
 */
#include "dialog/MemoryDotsPageCommand.h"

#include <optional>
#include <string>

#include "dialog/CommandButtons.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/FileDialogs.h"
#include "export/CatalogCommands.h"

namespace corvantix::dialog {

void WriteMemoryDotsPage(DialogSession& session) {
  const std::optional<std::string> page =
      RunFileDialog(session, FileDialogUse::catalogPage, "Corvantix memory dots.html");
  // The main dialog may have ended while the file dialog ran.
  if (!page || MainDialogEnded(session)) return;
  bool filled[kMemoryDotCount];
  // The current dot counts as filled too; only empty ones are left out.
  for (int32_t i = 0; i < kMemoryDotCount; ++i) filled[i] = session.dots.states[i] != DotState::empty;
  // Set only after the early return above, so a cancelled file dialog leaves no wait cursor
  // behind.
  applyCursorMode(session, CursorMode::wait);
  memoryDotsPageCommand(page->c_str(), filled, settings(session), session.run.thumbnail, *session.run.render,
                        *session.run.work, session.host.services);
  applyCursorMode(session, CursorMode::arrow);
}

}  // namespace corvantix::dialog
