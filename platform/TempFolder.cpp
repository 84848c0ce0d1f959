#include "platform/TempFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace corvantix {

namespace {

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry && entry->pw_dir && entry->pw_dir[0] == '/') return entry->pw_dir;
  return {};
}

// Relative values are ignored, as the base-directory convention asks.
std::string cacheBaseFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return cache;
  std::string home = homeFolder();
  return home.empty() ? home : home + "/.cache";
}

// Creates the missing folders of an absolute path, each with mode 0700.
void createFolderChain(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

// Opening without following a link and then inspecting the open folder leaves no gap
// between the check and the use of the folder itself. A folder others could write to may
// already hold their files, so making it private then would come too late.
const char* privateFolderProblem(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return "not a folder (or a link)";
  struct stat info;
  const char* problem = nullptr;
  if (::fstat(descriptor, &info) != 0 || !S_ISDIR(info.st_mode))
    problem = "not a folder";
  else if (info.st_uid != ::geteuid())
    problem = "the folder belongs to another user";
  else if ((info.st_mode & 022) != 0)
    problem = "other users can write to the folder";
  else if ((info.st_mode & 077) != 0 && ::fchmod(descriptor, 0700) != 0)
    problem = "cannot make the folder private";
  ::close(descriptor);
  return problem;
}

}  // namespace

std::string temporaryFolder(std::string* problem) {
  std::string base = cacheBaseFolder();
  if (base.empty()) {
    if (problem) *problem = "no home folder and no XDG_CACHE_HOME";
    return {};
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/corvantix";
  createFolderChain(folder);
  if (const char* refusal = privateFolderProblem(folder)) {
    if (problem) *problem = folder + ": " + refusal;
    return {};
  }
  return folder + "/";
}

}  // namespace corvantix
