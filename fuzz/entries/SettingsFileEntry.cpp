/*
 * Reads each input twice as a settings file, once for its values and once for the thumbnail alone.
 * Each pass starts from freshly prepared settings and a new buffer, so the first can't influence
 * the second.
 */
#include <cstring>
#include <vector>

#include "fuzz/entries/FuzzTargets.h"
#include "image/ImageBuffer.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsFile.h"

namespace corvantix::hosts {

namespace {

constexpr const char* kName = "settings_file";

// Both modes over a real Thumbnail buffer, as the open dialog and the preset reader use them.
void readInMode(const std::vector<uint8_t>& bytes, SettingsReadMode mode) {
  SettingsRecord settings{};
  prepareSettings(settings);
  // Copied with memcpy so that padding bytes match too; otherwise the memcmp below could report a
  // change that no field had.
  SettingsRecord before;
  std::memcpy(&before, &settings, sizeof settings);

  ImageBuffer* thumbnail = newImageBuffer(kThumbnailSide, kThumbnailSide, kPixelRGBA8);
  // -1 means the reader recorded no size, which the checks below accept besides 0 to the thumbnail
  // side.
  int32_t loadedWidth = -1, loadedHeight = -1;
  readSettingsBytes(bytes, mode, settings, ThumbnailTarget{thumbnail, &loadedWidth, &loadedHeight});
  destroyImageBuffer(thumbnail);

  fuzzCheck(loadedWidth == -1 || (loadedWidth >= 0 && loadedWidth <= kThumbnailSide), kName,
            "recorded thumbnail width outside 0 ... 128");
  fuzzCheck(loadedHeight == -1 || (loadedHeight >= 0 && loadedHeight <= kThumbnailSide), kName,
            "recorded thumbnail height outside 0 ... 128");
  if (mode == kReadThumbnailOnly)
    fuzzCheck(std::memcmp(&before, &settings, sizeof settings) == 0, kName,
              "reading for the thumbnail alone changed the settings");
}

}  // namespace

void fuzzSettingsFile(FuzzInput input) {
  const std::vector<uint8_t> bytes(input.begin(), input.end());
  readInMode(bytes, kReadSettingsValues);
  readInMode(bytes, kReadThumbnailOnly);
}

}  // namespace corvantix::hosts
