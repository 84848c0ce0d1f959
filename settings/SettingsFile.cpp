/*
 * Packs a settings record and an optional picture into one run of bytes and takes them back, from
 * memory or from disk. The order is fixed: the values, the thumbnail section, then the exact
 * centre, and reading has to consume them in that same order. Writing builds all the bytes before
 * it opens the file; reading takes the start of the file into memory first and parses it
 * afterwards. The decoded picture goes into the caller's buffer, or is handed back on its own.
 */
#include "settings/SettingsFile.h"

#include "image/ImageBuffer.h"
#include "settings/ExactCentre.h"
#include "settings/SettingsStream.h"
#include "settings/ThumbnailImage.h"

namespace corvantix {

namespace {

// Nothing after a thumbnail of the largest accepted size is ever read.
constexpr std::size_t kMaxSettingsFileBytes = 4 * 64 + kMaxThumbnailBytes + kExactCentreBytes;

// The buffer comes before the file is opened: when it cannot be had, no descriptor is left open.
bool readFileStart(const char* path, LinkPolicy links, std::vector<uint8_t>& bytes) {
  // The limit's 4 * 64 covers 60 integers of values, version included, and the 4 of the thumbnail
  // header. The second resize cuts the buffer to what was really read, so a short file ends where
  // its data ends.
  bytes.resize(kMaxSettingsFileBytes);
  FileHandle file;
  if (!openFileForReading(path, links, file)) return false;
  bytes.resize(readFromFile(file, bytes.data(), bytes.size()));
  closeFile(file);
  return true;
}

void recordLoadedSize(const ThumbnailTarget& target, int32_t width, int32_t height) {
  if (target.loadedWidth) *target.loadedWidth = width;
  if (target.loadedHeight) *target.loadedHeight = height;
}

}  // namespace

std::vector<uint8_t> settingsFileBytes(const SettingsRecord& settings, const ThumbnailPixels* thumbnail) {
  BigEndianWriter out;
  writeSettingsValues(settings, out);
  writeThumbnailSection(thumbnail, out);
  writeExactCentre(settings, out);
  return std::move(out.bytes);
}

bool readSettingsBytes(const std::vector<uint8_t>& bytes, SettingsReadMode mode, SettingsRecord& settings,
                       ThumbnailTarget thumbnail) {
  BigEndianReader in = readerOf(bytes);
  // Even when only the thumbnail is wanted, the values must be read to reach it; they then land in
  // this copy.
  SettingsRecord passedOver = settings;
  int32_t version;
  if (!readSettingsValues(in, mode == kReadSettingsValues ? settings : passedOver, version)) return false;
  // By now an older file's values are already stored, so false here means only that no thumbnail
  // was loaded.
  if (version < kFirstVersionWithThumbnail) return false;

  recordLoadedSize(thumbnail, 0, 0);
  const bool haveBuffer = thumbnail.buffer && hasTiles(*thumbnail.buffer);
  const ThumbnailSection section = readThumbnailSection(in, haveBuffer);
  if (mode == kReadSettingsValues) readExactCentre(in, settings);
  recordLoadedSize(thumbnail, section.width, section.height);
  if (thumbnail.damaged) *thumbnail.damaged = section.damaged;
  return haveBuffer && section.loaded && storeThumbnail(section.pixels, *thumbnail.buffer);
}

int writeSettingsFile(const char* path, LinkPolicy links, const SettingsRecord& settings,
                      const ImageBuffer* thumbnail) {
  ThumbnailPixels pixels;
  const bool withThumbnail = thumbnail && thumbnailPixelsOf(*thumbnail, pixels);
  const std::vector<uint8_t> bytes = settingsFileBytes(settings, withThumbnail ? &pixels : nullptr);

  FileHandle file;
  if (!openFileForWriting(path, links, file)) return kSettingsFileNotOpened;
  // Cutting at the write position drops the tail of a longer earlier file.
  if (writeToFile(file, bytes.data(), bytes.size())) truncateFileAtPosition(file);
  closeFile(file);
  return 0;
}

ThumbnailSection readStoredThumbnail(const char* path, LinkPolicy links) {
  std::vector<uint8_t> bytes;
  if (!readFileStart(path, links, bytes)) return {};
  BigEndianReader in = readerOf(bytes);
  SettingsRecord passedOver{};
  int32_t version;
  if (!readSettingsValues(in, passedOver, version) || version < kFirstVersionWithThumbnail) return {};
  return readThumbnailSection(in, true);
}

int readSettingsFile(const char* path, LinkPolicy links, SettingsReadMode mode, SettingsRecord& settings,
                     ThumbnailTarget thumbnail, bool* thumbnailLoaded) {
  std::vector<uint8_t> bytes;
  if (!readFileStart(path, links, bytes)) return kSettingsFileNotOpened;
  const bool loaded = readSettingsBytes(bytes, mode, settings, thumbnail);
  if (thumbnailLoaded) *thumbnailLoaded = loaded;
  return 0;
}

}  // namespace corvantix
