/*
 * Writes an HTML page for a folder of settings files and, on request, opens it.
 */
#include "hosts/cli/CatalogCommand.h"

#include <iostream>

#include "export/PresetsPage.h"
#include "hosts/cli/OutOfMemory.h"
#include "platform/ShellOpen.h"

namespace corvantix::hosts {

// Both operands exist, because parseCliOptions refuses catalog with fewer than two.
int writeCatalog(const CliOptions& options) {
  const std::string& folder = options.operands[0];
  const std::string& page = options.operands[1];
  const Activity writing("writing", page.c_str());
  std::string error;
  if (!writePresetsPageForFolder(folder.c_str(), page.c_str(), error)) return failWith(kExitFailed, error);
  std::cout << "wrote " << page << "\n";
  // A failed start still exits with 1, though the page stays written.
  if (options.openPage && !shellOpen(page.c_str()))
    return failWith(kExitFailed, page + ": written, but no program could be started to show it (xdg-open)");
  return kExitSuccess;
}

}  // namespace corvantix::hosts
