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
// between the check and the use of the folder itself.
bool isPrivateFolder(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  bool ours = ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
  if (ours && (info.st_mode & 077) != 0) ours = ::fchmod(descriptor, 0700) == 0;
  ::close(descriptor);
  return ours;
}

}  // namespace

std::string temporaryFolder() {
  std::string base = cacheBaseFolder();
  if (base.empty()) return {};
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/corvantix";
  createFolderChain(folder);
  if (!isPrivateFolder(folder)) return {};
  return folder + "/";
}

}  // namespace corvantix
