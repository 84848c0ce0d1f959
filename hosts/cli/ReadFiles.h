// The files a run reads, known by device and inode, so that no output replaces one of them
// under another name or through a link.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvantix::hosts {

struct NamedFile {
  std::string path;  // as given
  const char* what;  // "the mask"
};

using ReadFiles = std::map<std::pair<dev_t, ino_t>, NamedFile>;

// One file by two names: the same file when both exist, else the same place.
bool sameFile(const std::string& a, const std::string& b);

// Files that cannot be looked at are left out: reading them fails on its own.
ReadFiles identifyReadFiles(const std::vector<NamedFile>& files);

// The read file that `target` names, by any name or link; null when it names none.
const NamedFile* readFileAt(const ReadFiles& files, const std::string& target);

// "OUT: the output would replace the mask M" when `target` names a read file; else empty.
std::string replacedReadFileProblem(const ReadFiles& files, const std::string& label, const char* writes,
                                    const std::string& target);

}  // namespace corvantix::hosts
