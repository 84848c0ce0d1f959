/*
 * Loads a whole file into memory under a size limit and turns each failure into a message with the
 * path and the reason. The file is opened first and examined through its descriptor, so the type
 * and size that are checked belong to the very file that is read. Reading then goes on until the
 * end, or until one byte beyond the limit has arrived. The bytes count only when the result is
 * true: a failed read can leave a partly filled buffer.
 */
#include "hosts/engine/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvantix::hosts {

namespace {

std::string sizeText(uint64_t bytes) {
  return bytes >= (uint64_t(1) << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool readRegularFile(const std::string& path, uint64_t limit, const char* kind, std::vector<uint8_t>& bytes,
                     std::string& error) {
  bytes.clear();
  // Without blocking: opening a FIFO would otherwise wait for a writer.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    error = path + ": cannot read " + kind + " (" + std::strerror(errno) + ")";
    return false;
  }
  struct stat status;
  if (::fstat(file.get(), &status) != 0) {
    error = path + ": cannot read " + kind + " (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + ": cannot read " + kind + " (" + (S_ISDIR(status.st_mode) ? "a folder" : "not a regular file") + ")";
    return false;
  }
  const auto tooLarge = [&] {
    error = path + ": " + kind + " cannot be larger than " + sizeText(limit);
    return false;
  };
  if (uint64_t(status.st_size) > limit) return tooLarge();
  // The size said is only a hint (files in /proc say 0): read to the end, never past the limit.
  bytes.resize(size_t(status.st_size) + 1);
  size_t filled = 0;
  for (;;) {
    // Room for one byte beyond the limit tells a file of exactly the limit from a larger one. A
    // file said to be 0 bytes starts with room for 1, then grows to 1 * 2 + 4096 = 4098 if the
    // limit allows.
    if (filled == bytes.size()) {
      if (filled > limit) return tooLarge();
      bytes.resize(std::min<uint64_t>(uint64_t(filled) * 2 + 4096, limit + 1));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = path + ": cannot read " + kind + " (" + std::strerror(errno) + ")";
      return false;
    }
    if (got == 0) break;
    filled += size_t(got);
  }
  if (filled > limit) return tooLarge();
  bytes.resize(filled);
  return true;
}

}  // namespace corvantix::hosts
