#include "hosts/cli/ReadFiles.h"

#include <filesystem>

#include <sys/stat.h>

namespace corvantix::hosts {

bool sameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code unknown;
  if (fs::equivalent(a, b, unknown)) return true;
  const fs::path first = fs::weakly_canonical(a, unknown);
  if (unknown) return false;
  const fs::path second = fs::weakly_canonical(b, unknown);
  return !unknown && first == second;
}

ReadFiles identifyReadFiles(const std::vector<NamedFile>& files) {
  ReadFiles identified;
  for (const NamedFile& file : files) {
    struct stat info;
    if (!file.path.empty() && ::stat(file.path.c_str(), &info) == 0)
      identified.emplace(std::pair{info.st_dev, info.st_ino}, file);
  }
  return identified;
}

const NamedFile* readFileAt(const ReadFiles& files, const std::string& target) {
  struct stat info;
  if (target.empty() || ::stat(target.c_str(), &info) != 0) return nullptr;
  const auto found = files.find({info.st_dev, info.st_ino});
  return found == files.end() ? nullptr : &found->second;
}

std::string replacedReadFileProblem(const ReadFiles& files, const std::string& label, const char* writes,
                                    const std::string& target) {
  const NamedFile* read = readFileAt(files, target);
  if (!read) return {};
  return label + ": " + writes + " would replace " + read->what + " " + read->path;
}

}  // namespace corvantix::hosts
