#include "hosts/cli/CatalogCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <new>

#include "export/CatalogPage.h"
#include "export/PresetsPage.h"
#include "hosts/cli/Interruption.h"
#include "hosts/cli/OutOfMemory.h"
#include "platform/Files.h"
#include "platform/ShellOpen.h"

namespace corvantix::hosts {

namespace {

constexpr char kNothingWritten[] = "; nothing was written";

// What a page's run may leave when it does not finish: its hidden page beside PAGE and new
// files in the pictures folder. Only names that were not there before the run are its own.
struct CatalogTraces {
  std::string pageFolder;           // empty or ending with '/'
  std::string hiddenPrefix;         // ".page.html.corvantix-"
  std::string imagesFolder;         // ending with '/'
  bool imagesFolderOurs = false;    // made by this run
  bool imagesFolderTraced = false;  // a folder of the user's, not a link: its new files are the run's
  std::vector<std::string> hiddenBefore, picturesBefore;  // sorted
};

std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix = "") {
  std::vector<std::string> names;
  for (const FolderEntry& entry : listFolder(folder.empty() ? "." : folder.c_str()))
    if (entry.name.rfind(prefix, 0) == 0) names.push_back(entry.name);
  return names;
}

bool anythingAt(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

CatalogTraces noteTraces(const std::string& page) {
  CatalogTraces traces;
  const size_t slash = page.rfind('/');
  traces.pageFolder = slash == std::string::npos ? "" : page.substr(0, slash + 1);
  traces.hiddenPrefix = "." + page.substr(traces.pageFolder.size()) + ".corvantix-";
  traces.imagesFolder = traces.pageFolder + kImagesFolderName + "/";
  traces.hiddenBefore = namesIn(traces.pageFolder, traces.hiddenPrefix);
  traces.imagesFolderOurs = !anythingAt(traces.pageFolder + kImagesFolderName);
  traces.imagesFolderTraced = !traces.imagesFolderOurs && isOwnFolder(traces.imagesFolder.c_str());
  if (traces.imagesFolderTraced) traces.picturesBefore = namesIn(traces.imagesFolder);
  return traces;
}

void removeNewNames(const std::string& folder, const std::vector<std::string>& before, const std::string& prefix) {
  for (const std::string& name : namesIn(folder, prefix))
    if (!std::binary_search(before.begin(), before.end(), name)) removeFile((folder + name).c_str());
}

// Everything the run wrote goes; a page it replaced was never touched, as the new one is
// renamed over it only when whole.
void removeNewTraces(const CatalogTraces& traces) {
  removeNewNames(traces.pageFolder, traces.hiddenBefore, traces.hiddenPrefix);
  // A folder made by this run, or the user's own; never through a link planted meanwhile.
  if ((traces.imagesFolderOurs || traces.imagesFolderTraced) && isOwnFolder(traces.imagesFolder.c_str()))
    removeNewNames(traces.imagesFolder, traces.picturesBefore, "");
  if (traces.imagesFolderOurs) ::rmdir((traces.pageFolder + kImagesFolderName).c_str());
}

// Asked between pictures: a cancel, or memory that ran out, stops the page unwritten.
bool catalogStopped() { return interruptionRequested() || memoryHasRunOut(); }

}  // namespace

int writeCatalog(const CliOptions& options) {
  const std::string& folder = options.operands[0];
  const std::string& page = options.operands[1];
  const Activity writing("writing", page.c_str());
  catchInterruption();
  const CatalogTraces traces = noteTraces(page);
  std::string error;
  bool written = false;
  try {
    written = writePresetsPageForFolder(folder.c_str(), page.c_str(), error, catalogStopped);
  } catch (const std::bad_alloc&) {
    removeNewTraces(traces);
    return reportOutOfMemory(kNothingWritten);
  }
  if (!written) {
    removeNewTraces(traces);
    if (interruptionRequested())
      return failWith(kExitCancelled, std::string("cancelled by ") + interruptionName() + kNothingWritten);
    return failWith(kExitFailed, error);
  }
  std::cout << "wrote " << page << "\n";
  if (options.openPage && !shellOpen(page.c_str()))
    return failWith(kExitFailed, page + ": written, but no program could be started to show it (xdg-open)");
  return kExitSuccess;
}

}  // namespace corvantix::hosts
