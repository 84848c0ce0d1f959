#include "hosts/parameters/DefaultsCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/TempFolder.h"

namespace corvantix::hosts {

namespace {

constexpr const char kFileName[] = "probed-defaults";
constexpr const char kFirstWord[] = "corvantix-probed-defaults-1";
constexpr off_t kLargestFile = 1 << 16;  // a few hundred parameters at most

// The plug-in file's identity as one line, or empty when it cannot be had.
std::string identityOf(const std::string& pluginPath) {
  // Freed also when memory runs out on the copy.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(pluginPath.c_str(), nullptr), &std::free);
  if (!resolved) return {};
  const std::string path = resolved.get();
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  std::ostringstream line;
  line << kFirstWord << ' ' << status.st_dev << ' ' << status.st_ino << ' ' << status.st_size << ' '
       << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec << ' ' << status.st_ctim.tv_sec << '.'
       << status.st_ctim.tv_nsec << ' ' << path.size() << ' ' << path;
  return line.str();
}

std::string cacheFile() {
  const std::string folder = temporaryFolder();
  return folder.empty() ? std::string() : folder + kFileName;
}

// The whole file, when it is a regular file of ours of a sensible size.
bool readOwnFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  bool fine = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
              status.st_size <= kLargestFile;
  if (fine) {
    text.resize(size_t(status.st_size));
    fine = ::read(fd, text.data(), text.size()) == ssize_t(text.size());
  }
  ::close(fd);
  return fine;
}

// Numbers in full: a float as its exact hexadecimal form.
std::string valueLine(const DescriptorValue& value) {
  char number[64];
  std::snprintf(number, sizeof number, "%a", value.number);
  std::ostringstream line;
  line << value.key << ' ' << value.type << ' ' << value.integer << ' ' << number << ' ' << value.enumType << ' '
       << value.enumValue;
  return line.str();
}

bool parseValue(const std::string& line, DescriptorValue& value) {
  std::istringstream words(line);
  std::string number;
  if (!(words >> value.key >> value.type >> value.integer >> number >> value.enumType >> value.enumValue)) return false;
  char* end = nullptr;
  value.number = std::strtod(number.c_str(), &end);
  std::string rest;
  return end && *end == 0 && !(words >> rest);
}

}  // namespace

bool cachedDefaults(const std::string& pluginPath, Descriptor& defaults) {
  const std::string identity = identityOf(pluginPath), path = cacheFile();
  std::string text;
  if (identity.empty() || path.empty() || !readOwnFile(path, text)) return false;
  std::istringstream lines(text);
  std::string line;
  // The identity holds a path, which may hold a line break: it is compared as bytes.
  if (text.compare(0, identity.size() + 1, identity + "\n") != 0) return false;
  lines.seekg(std::streamoff(identity.size() + 1));
  size_t count = 0;
  if (!std::getline(lines, line) || std::sscanf(line.c_str(), "%zu", &count) != 1 || count > 4096) return false;
  Descriptor read(count);
  for (DescriptorValue& value : read)
    if (!std::getline(lines, line) || !parseValue(line, value)) return false;
  if (!std::getline(lines, line) || line != "end") return false;
  defaults = std::move(read);
  return true;
}

void keepDefaults(const std::string& pluginPath, const Descriptor& defaults) {
  const std::string identity = identityOf(pluginPath), path = cacheFile();
  if (identity.empty() || path.empty()) return;
  std::string text = identity + "\n" + std::to_string(defaults.size()) + "\n";
  for (const DescriptorValue& value : defaults) text += valueLine(value) + "\n";
  text += "end\n";
  // Written whole under a name of its own, then put in place, so a reader never sees half.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;
  const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  if (::close(fd) == 0 && written && ::rename(temporary.c_str(), path.c_str()) == 0) return;
  ::unlink(temporary.c_str());
}

}  // namespace corvantix::hosts
