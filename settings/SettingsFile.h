// Settings files: the values stream and the thumbnail section, read from and written to disk.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Files.h"
#include "settings/SettingsRecord.h"
#include "settings/ThumbnailSection.h"

namespace corvantix {

struct ImageBuffer;

constexpr int kSettingsFileNotOpened = 99;

enum SettingsReadMode : int32_t {
  kReadSettingsValues = 0,  // store the values into the settings record
  kReadThumbnailOnly = 1,   // pass over the values, load only the thumbnail
};

// Where a file's thumbnail goes: the run's Thumbnail buffer (null, or without tiles,
// when there is none) and the size the reader records for it.
struct ThumbnailTarget {
  ImageBuffer* buffer;
  int32_t* loadedWidth;
  int32_t* loadedHeight;
  bool* damaged = nullptr;  // set when the file holds a thumbnail that is cut short or does not decode
};

// The whole file: values at the current format version, then the thumbnail section.
std::vector<uint8_t> settingsFileBytes(const SettingsRecord& settings, const ThumbnailPixels* thumbnail);

// Reads a file's bytes as readSettingsFile does. True when a thumbnail was loaded into
// the target.
bool readSettingsBytes(const std::vector<uint8_t>& bytes, SettingsReadMode mode, SettingsRecord& settings,
                       ThumbnailTarget thumbnail);

// Writes the settings, with the thumbnail when one is given and has pixels. Returns 0, or
// kSettingsFileNotOpened. Write errors once the file is open are not reported.
int writeSettingsFile(const char* path, LinkPolicy links, const SettingsRecord& settings, const ImageBuffer* thumbnail);

// The stored thumbnail of a file, decoded but kept out of any image buffer, so that any thread
// may read one: loaded is false where the file cannot be read or holds none.
ThumbnailSection readStoredThumbnail(const char* path, LinkPolicy links);

// Returns 0, or kSettingsFileNotOpened with nothing changed. thumbnailLoaded (optional)
// tells whether the file's thumbnail reached the target.
int readSettingsFile(const char* path, LinkPolicy links, SettingsReadMode mode, SettingsRecord& settings,
                     ThumbnailTarget thumbnail, bool* thumbnailLoaded = nullptr);

}  // namespace corvantix
