// Plain files: the few operations the plug-in needs, on POSIX descriptors.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvantix {

struct FileHandle {
  int descriptor = -1;  // -1 when not open
};

// Whether the last component of a path may be a symbolic link. Files in the private
// temporary folder refuse links, so a planted link cannot redirect a write, and files of
// another user, whose contents were not ours to trust.
enum class LinkPolicy { follow, refuse };

// Opens for reading.
bool openFileForReading(const char* path, LinkPolicy links, FileHandle& file);

// Opens for writing from the start, creating the file when missing. Existing contents
// stay until truncateFileAtPosition cuts them.
bool openFileForWriting(const char* path, LinkPolicy links, FileHandle& file);

// Empty when openFileForReading(path, LinkPolicy::refuse) would open the file, otherwise why not.
std::string privateFileProblem(const char* path);

// Why opening with LinkPolicy::refuse failed with this errno: a link, not a regular file,
// another user's, or what the error says.
std::string refusedFileProblem(const char* path, int openError);

// Reads up to count bytes, fewer only at the end of the file or on an error.
std::size_t readFromFile(const FileHandle& file, void* bytes, std::size_t count);

bool writeToFile(const FileHandle& file, const void* bytes, std::size_t count);

// Drops everything after the current position.
bool truncateFileAtPosition(const FileHandle& file);

void closeFile(FileHandle& file);
// Closes, and false when the close reports a failure of the writes before it (errno says which).
bool closeWrittenFile(FileHandle& file);

// Names (not paths) of the regular files in a folder whose name ends with the extension
// (".r4u"; compared without regard to the case of A to Z), sorted by name.
std::vector<std::string> findFilesWithExtension(const char* folder, const char* extension);

struct FolderEntry {
  std::string name;
  bool folder;
  bool readOnly;  // the owner may not write it
};

// Every entry of a folder but "." and "..", sorted by name; empty when it cannot be listed.
std::vector<FolderEntry> listFolder(const char* folder);

// Creates one folder; succeeds also when a folder of that name already exists.
bool makeFolder(const char* path, unsigned mode);

// Renames a file, failing rather than replacing an existing target.
bool moveFileWithoutReplacing(const char* from, const char* to);

// A new file beside `path`, ".NAME.corvantix-XXXXXX", open for writing; its path goes into
// temporaryPath. Written there and renamed over `path`, a file is whole or not there at all.
bool openFileBeside(const char* path, FileHandle& file, std::string& temporaryPath);

// Renames over the target: a link there is replaced, never written through.
bool replaceFile(const char* from, const char* to);

void removeFile(const char* path);

// A folder, not a link to one, that belongs to the user; trailing slashes do not count.
bool isOwnFolder(const char* path);

}  // namespace corvantix
