// The plug-in's history in its temporary folder: the cached settings of the last run, the
// two-step undo, the memory dots and the map of the dots that are kept between runs.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

struct ImageBuffer;

struct UndoSlot {
  SettingsRecord snapshot;  // only the preset subset is used
  uint8_t valid;
  uint8_t savedToFile;  // the state, centre included, is also in the slot's undo file
};

struct UndoRing {
  UndoSlot slots[2];
  int32_t undoIndex;  // the slot with the newest state
};

constexpr int32_t kMemoryDotCount = 25;
constexpr int32_t kScratchMemoryDot = 25;  // holds the user's settings during bulk work

struct MemoryDotMap {
  int32_t kept[kMemoryDotCount];  // 1: dot N survives between runs
};

static_assert(std::is_standard_layout_v<UndoRing> && std::is_trivially_copyable_v<UndoRing>);
static_assert(std::is_standard_layout_v<MemoryDotMap> && std::is_trivially_copyable_v<MemoryDotMap>);

// The temporary folder followed by the name; empty when there is no safe folder, so that
// every file operation on it fails.
std::string tempFilePath(const char* name);

// "Corvantix A memory dot N.r4u" for N = 0 ... 25.
std::string memoryDotFileName(int32_t index);

// The cache of the last successful run, without thumbnail.
void saveCachedSettings(const SettingsRecord& settings);
// Reads the cache over whatever the settings hold; a missing cache changes nothing.
void loadCachedSettings(SettingsRecord& settings, ThumbnailTarget thumbnail);
// Empty when there is a cache loadCachedSettings would read, otherwise why not, with its path.
std::string cachedSettingsProblem();

// Both slots invalid, undoIndex 0.
void resetUndoRing(UndoRing& ring);
// Makes the current settings the newest undo state, writing them to its undo file too
// when save is set.
void pushUndo(UndoRing& ring, const SettingsRecord& settings, bool save);
// Switches the settings to the other undo state, if it holds one.
void undo(UndoRing& ring, SettingsRecord& settings, ThumbnailTarget thumbnail);

// Writes the current settings with the Thumbnail buffer's picture into the dot's file.
void saveMemoryDot(int32_t index, const SettingsRecord& settings, const ImageBuffer& thumbnail);
// Reads the dot's file over the settings (no defaults first); brings its centre too.
void loadMemoryDot(int32_t index, SettingsRecord& settings, ThumbnailTarget thumbnail);
// Shows the dot's thumbnail: the Thumbnail buffer gets the placeholder, then the file's
// picture; when one was loaded, dotPreview is re-created at 88 × 88 with a copy of it.
// True when the file had a thumbnail.
bool loadMemoryDotThumbnail(int32_t index, ThumbnailTarget thumbnail, ImageBuffer& dotPreview);

void clearMemoryDotMap(MemoryDotMap& map);
void saveMemoryDotMap(const MemoryDotMap& map);
// Clears the map, then reads its file; a missing or short file leaves the rest cleared.
void loadMemoryDotMap(MemoryDotMap& map);

}  // namespace corvantix
