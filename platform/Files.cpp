/*
 * Wraps POSIX file calls so that callers get a bool, a count or a readable reason instead of raw
 * descriptors and retries. Both plain open functions go through openWith, which checks the opened
 * object before handing over its descriptor; the caller then reads or writes, may cut the file at
 * its position, and closes it. A file can also be written under a temporary name with
 * openFileBeside and put in place by replaceFile. Folder listings read each entry's details
 * relative to the open folder.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvantix {

namespace {

// Never blocking: opening a FIFO would wait for a writer.
int openFlags(int base, LinkPolicy links) {
  // O_NOFOLLOW concerns only the last component of the path; links in the folders before it are
  // still followed. openWith also reads this bit as the request to check the owner.
  return base | O_CLOEXEC | O_NONBLOCK | (links == LinkPolicy::refuse ? O_NOFOLLOW : 0);
}

// Leaves file untouched unless it succeeds. The mode 0666 counts only when flags contain O_CREAT,
// and the umask narrows it.
bool openWith(const char* path, int flags, FileHandle& file) {
  int descriptor;
  do {
    descriptor = ::open(path, flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return false;
  struct stat info;
  // Asking the descriptor rather than the path means the object checked is the very one that will
  // be used, even if the name is changed meanwhile. Folders, FIFOs and devices are turned away
  // here.
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      ((flags & O_NOFOLLOW) != 0 && info.st_uid != ::geteuid())) {
    ::close(descriptor);
    return false;
  }
  file.descriptor = descriptor;
  return true;
}

// Closes the listing however its reader is left: a name that cannot be stored throws.
struct ListingCloser {
  DIR* listing;
  // closedir also closes the descriptor given to fdopendir, so the listing functions must not
  // close it themselves once the listing exists.
  ~ListingCloser() { ::closedir(listing); }
};

// Folds A to Z only, independent of the locale; bytes of UTF-8 sequences pass unchanged.
char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool endsWithFolded(const char* name, const char* suffix) {
  std::size_t nameLength = std::strlen(name), suffixLength = std::strlen(suffix);
  if (suffixLength > nameLength) return false;
  // For "a.R4U" and ".r4u" the lengths are 5 and 4, so the tail starts at index 1 and matches
  // after folding. The length check above keeps this from pointing before the name.
  const char* tail = name + nameLength - suffixLength;
  for (std::size_t i = 0; i < suffixLength; ++i)
    if (foldCase(tail[i]) != foldCase(suffix[i])) return false;
  return true;
}

}  // namespace

bool openFileForReading(const char* path, LinkPolicy links, FileHandle& file) {
  return openWith(path, openFlags(O_RDONLY, links), file);
}

bool openFileForWriting(const char* path, LinkPolicy links, FileHandle& file) {
  return openWith(path, openFlags(O_WRONLY | O_CREAT, links), file);
}

// Takes the errno as an argument because lstat may overwrite it. lstat looks at a link itself,
// where stat would describe its target.
std::string refusedFileProblem(const char* path, int openError) {
  struct stat info;
  if (::lstat(path, &info) != 0) return std::strerror(openError);
  if (S_ISLNK(info.st_mode)) return "a link, not a file";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (info.st_uid != ::geteuid()) return "the file belongs to another user";
  return std::strerror(openError);
}

std::string privateFileProblem(const char* path) {
  FileHandle file;
  if (openFileForReading(path, LinkPolicy::refuse, file)) {
    closeFile(file);
    return {};
  }
  const int reason = errno;
  return reason == ENOENT ? "there is none yet" : refusedFileProblem(path, reason);
}

std::size_t readFromFile(const FileHandle& file, void* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // A read may deliver fewer bytes than asked, so the loop goes on from what has arrived; 0
    // means the end of the file.
    ssize_t got = ::read(file.descriptor, static_cast<char*>(bytes) + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += std::size_t(got);
  }
  return done;
}

// Continues after short writes. On failure, the bytes already written stay in the file.
bool writeToFile(const FileHandle& file, const void* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t put = ::write(file.descriptor, static_cast<const char*>(bytes) + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += std::size_t(put);
  }
  return true;
}

bool truncateFileAtPosition(const FileHandle& file) {
  // The descriptor's own offset marks the cut: after 100 bytes written from the start over a
  // 300-byte file, the last 200 go.
  off_t position = ::lseek(file.descriptor, 0, SEEK_CUR);
  return position >= 0 && ::ftruncate(file.descriptor, position) == 0;
}

bool closeWrittenFile(FileHandle& file) {
  const int descriptor = file.descriptor;
  // Cleared before the close, so even a failed close is not tried again on a number that may by
  // then belong to another file. A handle that is not open counts as success.
  file.descriptor = -1;
  return descriptor < 0 || ::close(descriptor) == 0;
}

void closeFile(FileHandle& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  file.descriptor = -1;
}

std::vector<std::string> findFilesWithExtension(const char* folder, const char* extension) {
  std::vector<std::string> names;
  int folderDescriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor < 0) return names;
  DIR* listing = ::fdopendir(folderDescriptor);
  // When fdopendir fails it has not taken over the descriptor, which must then be closed here.
  if (!listing) {
    ::close(folderDescriptor);
    return names;
  }
  const ListingCloser closer{listing};
  while (const dirent* entry = ::readdir(listing)) {
    if (!endsWithFolded(entry->d_name, extension)) continue;
    struct stat info;
    // With flags 0 a link is followed: a link to a regular file is listed under the link's name, a
    // dangling one is left out.
    if (::fstatat(folderDescriptor, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
      names.emplace_back(entry->d_name);
  }
  // readdir gives no useful order. This one compares bytes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<FolderEntry> listFolder(const char* folder) {
  std::vector<FolderEntry> entries;
  int folderDescriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor < 0) return entries;
  DIR* listing = ::fdopendir(folderDescriptor);
  if (!listing) {
    ::close(folderDescriptor);
    return entries;
  }
  const ListingCloser closer{listing};
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    struct stat info;
    if (name == "." || name == ".." || ::fstatat(folderDescriptor, entry->d_name, &info, 0) != 0) continue;
    // Both flags describe the target when the entry is a link. The second looks at the owner's
    // write bit alone, not at whether this process may write.
    entries.push_back({name, S_ISDIR(info.st_mode), (info.st_mode & S_IWUSR) == 0});
  }
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool makeFolder(const char* path, unsigned mode) {
  if (::mkdir(path, mode_t(mode)) == 0) return true;
  struct stat info;
  // errno is tested before stat can change it. stat follows links, so a link to a folder is
  // accepted too.
  return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool openFileBeside(const char* path, FileHandle& file, std::string& temporaryPath) {
  const std::string whole = path;
  const std::size_t slash = whole.rfind('/');
  // Keeps the slash: "/a/b.txt" gives folder "/a/" and the template "/a/.b.txt.corvantix-XXXXXX".
  // Staying in the same folder matters because rename cannot move a file between file systems.
  const std::string folder = slash == std::string::npos ? "" : whole.substr(0, slash + 1);
  std::string name = folder + "." + whole.substr(folder.size()) + ".corvantix-XXXXXX";
  // Replaces the X's inside name itself, so name holds the real path afterwards.
  const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return false;
  // The mode a file created in place would have had, not mkostemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  file.descriptor = descriptor;
  temporaryPath = std::move(name);
  return true;
}

bool replaceFile(const char* from, const char* to) { return std::rename(from, to) == 0; }

void removeFile(const char* path) { ::unlink(path); }

bool isOwnFolder(const char* path) {
  // lstat follows a link named with a trailing slash.
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  struct stat info;
  return ::lstat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool moveFileWithoutReplacing(const char* from, const char* to) {
#ifndef __EMSCRIPTEN__  // the browser's file system has no renameat2
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  // Only these two errors, an unsupported flag or system call, lead on to the fallback; others,
  // such as an existing target, are final.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without RENAME_NOREPLACE: link() refuses an existing target just the same.
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

}  // namespace corvantix
