/*
 * Keeps settings between uses in the private temporary folder: the cached settings, two undo
 * states, the memory dots and the map of dots in use. Paths come from tempFilePath, and settings
 * travel through the settings file functions, while the dot map has its own small format. Undo
 * also holds a snapshot in memory, so it works when its file could not be written. Most results of
 * file operations are dropped here: saving and loading are best effort, and a file that cannot be
 * opened leaves the settings as they were.
 */
#include "settings/SettingsHistory.h"

#include <cstdio>

#include "image/CopyImageBuffer.h"
#include "image/ImageBuffer.h"
#include "platform/TempFolder.h"
#include "settings/BigEndian.h"
#include "settings/MakerInfo.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsStream.h"
#include "settings/ThumbnailImage.h"

namespace corvantix {

namespace {

constexpr const char* kCachedSettingsName = "Corvantix cached settings D";
constexpr const char* kMemoryDotMapName = "Corvantix memdot map 2";
constexpr int32_t kDotPreviewSide = 88;

// Every file here has a fixed name in the private folder: a link in its place is refused.
constexpr LinkPolicy kTempLinks = LinkPolicy::refuse;

std::string undoFilePath(int32_t slot) {
  char name[32];
  std::snprintf(name, sizeof name, "Corvantix undo %d", int(slot));
  return tempFilePath(name);
}

std::string memoryDotPath(int32_t index) { return tempFilePath(memoryDotFileName(index).c_str()); }

// For data that is not a settings file. A failure to open or write is passed over silently.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FileHandle file;
  if (!openFileForWriting(path.c_str(), kTempLinks, file)) return;
  if (writeToFile(file, bytes.data(), bytes.size())) truncateFileAtPosition(file);
  closeFile(file);
}

}  // namespace

// The name is appended without a separator, so the folder text has to end with one. Without a
// folder the result is empty, not a bare name that would point into the current directory.
std::string tempFilePath(const char* name) {
  std::string folder = temporaryFolder();
  return folder.empty() ? folder : folder + name;
}

std::string memoryDotFileName(int32_t index) {
  char name[64];
  std::snprintf(name, sizeof name, "%s A memory dot %d%s", kProductName, int(index), ".r4u");
  return name;
}

void saveCachedSettings(const SettingsRecord& settings) {
  writeSettingsFile(tempFilePath(kCachedSettingsName).c_str(), kTempLinks, settings, nullptr);
}

void loadCachedSettings(SettingsRecord& settings, ThumbnailTarget thumbnail) {
  readSettingsFile(tempFilePath(kCachedSettingsName).c_str(), kTempLinks, kReadSettingsValues, settings, thumbnail);
}

// Reports a problem with the folder as it is, and one with the file with its path in front. An
// empty text means that neither check found anything.
std::string cachedSettingsProblem() {
  std::string problem;
  const std::string folder = temporaryFolder(&problem);
  if (folder.empty()) return problem;
  const std::string path = folder + kCachedSettingsName;
  problem = privateFileProblem(path.c_str());
  return problem.empty() ? problem : path + ": " + problem;
}

// Only the flags are cleared; the old snapshots stay but are not used while valid is 0. With the
// index at 0 the first push goes to slot 1.
void resetUndoRing(UndoRing& ring) {
  for (UndoSlot& slot : ring.slots) slot.valid = slot.savedToFile = 0;
  ring.undoIndex = 0;
}

// Moves to the other slot and overwrites it, so the ring holds the latest state and the one
// before. After a reset the pushes fill slot 1, then 0, then 1 again.
void pushUndo(UndoRing& ring, const SettingsRecord& settings, bool save) {
  ring.undoIndex = 1 - ring.undoIndex;
  UndoSlot& slot = ring.slots[ring.undoIndex];
  takeSnapshot(settings, slot.snapshot);
  const bool saved =
      save && writeSettingsFile(undoFilePath(ring.undoIndex).c_str(), kTempLinks, settings, nullptr) == 0;
  // Assigned on every push, so a failed or unwanted save also clears the flag of the slot's
  // previous use. Otherwise undo would read an outdated file.
  slot.savedToFile = saved;
  slot.valid = 1;
}

// Goes to the slot that is not current. After a single push that slot is still invalid and nothing
// happens; after two, repeated calls swap between both states, so a second undo acts as a redo.
void undo(UndoRing& ring, SettingsRecord& settings, ThumbnailTarget thumbnail) {
  const int32_t other = 1 - ring.undoIndex;
  const UndoSlot& slot = ring.slots[other];
  if (!slot.valid) return;
  // The snapshot goes first and the file's values over it. If the file cannot be opened, the
  // snapshot's values stand.
  restoreSnapshot(settings, slot.snapshot);
  if (slot.savedToFile)
    readSettingsFile(undoFilePath(other).c_str(), kTempLinks, kReadSettingsValues, settings, thumbnail);
  // Makes the restored state current, so the next push overwrites the state just left.
  ring.undoIndex = other;
}

void saveMemoryDot(int32_t index, const SettingsRecord& settings, const ImageBuffer& thumbnail) {
  writeSettingsFile(memoryDotPath(index).c_str(), kTempLinks, settings, &thumbnail);
}

void loadMemoryDot(int32_t index, SettingsRecord& settings, ThumbnailTarget thumbnail) {
  readSettingsFile(memoryDotPath(index).c_str(), kTempLinks, kReadSettingsValues, settings, thumbnail);
}

// Loads only a dot's picture, first into the thumbnail buffer and from there into the small
// preview. True means that the thumbnail was loaded, even if the preview could not be created.
bool loadMemoryDotThumbnail(int32_t index, ThumbnailTarget thumbnail, ImageBuffer& dotPreview) {
  if (!thumbnail.buffer) return false;
  // The placeholder goes in before the read, so a dot without a readable picture does not leave
  // the previous one showing.
  storeThumbnail(placeholderPixels(kThumbnailSide, kThumbnailSide), *thumbnail.buffer);
  SettingsRecord passedOver{};
  bool loaded = false;
  readSettingsFile(memoryDotPath(index).c_str(), kTempLinks, kReadThumbnailOnly, passedOver, thumbnail, &loaded);
  if (!loaded) return false;
  // Creating clears ownsRecord; a heap record that lost it would never be freed.
  const uint8_t ownsRecord = dotPreview.ownsRecord;
  releaseImageBuffer(dotPreview);
  const bool created = createImageBuffer(dotPreview, kDotPreviewSide, kDotPreviewSide, kPixelRGBA8);
  dotPreview.ownsRecord = ownsRecord;
  if (created) copyImageBuffer(*thumbnail.buffer, dotPreview);
  return true;
}

void clearMemoryDotMap(MemoryDotMap& map) {
  for (int32_t& kept : map.kept) kept = 0;
}

// Writes a version number and then one 32-bit value per dot, the layout that loadMemoryDotMap
// expects.
void saveMemoryDotMap(const MemoryDotMap& map) {
  BigEndianWriter out;
  putInt32(out, kSettingsFormatVersion);
  for (int32_t kept : map.kept) putInt32(out, kept);
  writeBytes(tempFilePath(kMemoryDotMapName), out.bytes);
}

void loadMemoryDotMap(MemoryDotMap& map) {
  // Cleared first, so a file that is absent or cannot be opened gives an empty map.
  clearMemoryDotMap(map);
  // Room for the version and one four-byte value per dot; anything longer in the file is not read.
  std::vector<uint8_t> bytes(4 * (1 + kMemoryDotCount));
  FileHandle file;
  if (!openFileForReading(tempFilePath(kMemoryDotMapName).c_str(), kTempLinks, file)) return;
  bytes.resize(readFromFile(file, bytes.data(), bytes.size()));
  closeFile(file);
  BigEndianReader in = readerOf(bytes);
  int32_t version;
  // The version is read to step past it and is not compared with the current one.
  if (!readInt32(in, version)) return;
  // In a file that is cut short, the dots after the point where it ends keep the zero set above.
  for (int32_t& kept : map.kept)
    if (!readInt32(in, kept)) return;
}

}  // namespace corvantix
