#include "hosts/cli/PendingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

mode_t permissionsFor(const std::string& target) {
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void discardFile(PendingFile& pending) {
  if (!pending.temporary.empty()) ::unlink(pending.temporary.c_str());
  pending.temporary.clear();
}

}  // namespace

std::string replacementProblem(const std::string& target) {
  struct stat existing;
  if (::stat(target.c_str(), &existing) != 0 || ::access(target.c_str(), W_OK) == 0) return {};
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
  const std::string extension = path.extension().string();
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain of string +.
  std::string leaf = ".";
  leaf += path.stem().string();
  leaf += ".corvantix-XXXXXX";
  leaf += extension;
  std::string name = (folder / leaf).string();
  pending.target = target;
  const int descriptor = ::mkstemps(name.data(), int(extension.size()));
  if (descriptor < 0) {
    error = target + ": cannot write in " + folder.string() + " (" + std::strerror(errno) + ")";
    return false;
  }
  ::close(descriptor);
  // From the moment the file exists nothing allocates until the record owns its name.
  pending.temporary = std::move(name);
  if (!write(pending.temporary, error)) {
    const std::string written = pending.temporary;
    discardFile(pending);
    // Writers name the file they were given; the user knows only the target.
    for (size_t at = error.find(written); at != std::string::npos; at = error.find(written, at + target.size()))
      error.replace(at, written.size(), target);
    return false;
  }
  return true;
}

bool commitFile(PendingFile& pending, std::string& error) {
  ::chmod(pending.temporary.c_str(), permissionsFor(pending.target));
  if (std::rename(pending.temporary.c_str(), pending.target.c_str()) != 0) {
    error = pending.target + ": cannot write (" + std::strerror(errno) + ")";
    discardFile(pending);
    return false;
  }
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
