#include "hosts/cli/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

// A link at the target is replaced, not written through: what it points to lends no mode.
mode_t permissionsFor(const std::string& target) {
  struct stat existing;
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void discardFile(PendingFile& pending) {
  if (pending.unnamed >= 0) ::close(pending.unnamed);  // an unnamed file goes with it
  pending.unnamed = -1;
  if (!pending.temporary.empty()) ::unlink(pending.temporary.c_str());
  pending.temporary.clear();
}

// The temporary's name beside the target: ".NAME.corvantix-XXXXXX.EXT", with NAME cut so that
// the whole is no longer than the longest name the target itself could have.
std::string temporaryPattern(const fs::path& path, const fs::path& folder) {
  constexpr size_t kLongestName = 255;  // NAME_MAX of Linux file systems
  constexpr std::string_view kMark = ".corvantix-XXXXXX";
  const std::string extension = path.extension().string();
  std::string stem = path.stem().string();
  const size_t room = kLongestName - std::min(kLongestName, 1 + kMark.size() + extension.size());
  if (stem.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    stem.resize(cut);
  }
  // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain of string +.
  std::string leaf = ".";
  leaf += stem;
  leaf += kMark;
  leaf += extension;
  return (folder / leaf).string();
}

fs::path folderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

std::string descriptorPath(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

}  // namespace

std::string replacementProblem(const std::string& target) {
  const fs::path folder = folderOf(fs::path(target));
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return target + ": cannot write in " + folder.string() + " (" + std::strerror(errno) + ")";
  struct stat existing;
  if (::stat(target.c_str(), &existing) != 0)
    return errno == ENOENT ? "" : target + ": cannot write (" + std::strerror(errno) + ")";
  if (::access(target.c_str(), W_OK) == 0) return {};
  return target + ": write-protected, so it is not replaced";
}

bool prepareFile(const std::string& target,
                 const std::function<bool(const std::string& path, std::string& error)>& write, PendingFile& pending,
                 std::string& error) {
  if (std::string problem = replacementProblem(target); !problem.empty()) {
    error = std::move(problem);
    return false;
  }
  const fs::path path(target);
  const fs::path folder = folderOf(path);
  pending.target = target;
  // Unnamed until it is whole, where the file system allows: not even SIGKILL leaves a trace.
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  std::string written;
  if (unnamed >= 0) {
    pending.unnamed = unnamed;
    written = descriptorPath(unnamed);
  } else {
    std::string name = temporaryPattern(path, folder);
    const int descriptor = ::mkstemps(name.data(), int(path.extension().string().size()));
    if (descriptor < 0) {
      error = target + ": cannot write in " + folder.string() + " (" + std::strerror(errno) + ")";
      return false;
    }
    ::close(descriptor);
    // From the moment the file exists nothing allocates until the record owns its name.
    pending.temporary = std::move(name);
    written = pending.temporary;
  }
  if (!write(written, error)) {
    discardFile(pending);
    // Writers name the file they were given; the user knows only the target.
    for (size_t at = error.find(written); at != std::string::npos; at = error.find(written, at + target.size()))
      error.replace(at, written.size(), target);
    return false;
  }
  return true;
}

bool commitFile(PendingFile& pending, std::string& error) {
  const mode_t mode = permissionsFor(pending.target);
  const auto failed = [&] {
    error = pending.target + ": cannot write (" + std::strerror(errno) + ")";
    discardFile(pending);
    return false;
  };
  if (pending.unnamed >= 0) {
    ::fchmod(pending.unnamed, mode);
    // A new target gets the file at once; an existing one is replaced through a name of its own.
    const std::string source = descriptorPath(pending.unnamed);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, pending.target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      discardFile(pending);
      return true;
    }
    if (errno != EEXIST) return failed();
    const fs::path path(pending.target);
    std::string name = temporaryPattern(path, folderOf(path));
    // mkstemps finds a free name; linkat cannot replace a file, so the name is freed again first.
    const int reserved = ::mkstemps(name.data(), int(path.extension().string().size()));
    if (reserved < 0) return failed();
    ::close(reserved);
    ::unlink(name.c_str());
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return failed();
    ::close(pending.unnamed);
    pending.unnamed = -1;
    pending.temporary = std::move(name);
  } else {
    ::chmod(pending.temporary.c_str(), mode);
  }
  if (std::rename(pending.temporary.c_str(), pending.target.c_str()) != 0) return failed();
  pending.temporary.clear();
  return true;
}

PendingFile::~PendingFile() { discardFile(*this); }

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) error = path + ": cannot write";
  return bool(out);
}

}  // namespace corvantix::hosts
