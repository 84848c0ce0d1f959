/*
 * Turns a folder of settings files into a catalog page with one picture per file. Every matching
 * name gets its cell first, then the pictures are written as one batch, and the page is finished
 * last. Trouble on the way, a stop request included, collects in the page's failure text, which
 * the caller receives at the end. The command-line form checks the folder and makes the buffer,
 * then takes the same path.
 */
#include "export/PresetsPage.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "export/CatalogPage.h"
#include "export/PresetPictures.h"
#include "image/ImageBuffer.h"
#include "image/Thumbnail.h"
#include "platform/Files.h"

namespace corvantix {

namespace {

constexpr int32_t kPresetColumns = 5;
constexpr int32_t kShownThumbnailSide = 88;

bool writingPresetsPage = false;

struct BufferDestroyer {
  void operator()(ImageBuffer* buffer) const { destroyImageBuffer(buffer); }
};

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Settings files are those whose last extension is ".r4u", in any case: not "x.r4u.txt", nor
// "notes.R4Ubackup".
bool isSettingsFileName(const std::string& name) {
  static constexpr char kExtension[] = ".r4u";
  constexpr std::size_t kLength = sizeof kExtension - 1;
  // A bare ".r4u" is refused too, and the subtraction below cannot wrap. "sun.R4U" has 7
  // characters, so its last 4 are compared from index 3.
  if (name.size() <= kLength) return false;
  for (std::size_t i = 0; i < kLength; ++i)
    if (foldCase(name[name.size() - kLength + i]) != kExtension[i]) return false;
  return true;
}

// An empty folder stays empty: a lone slash would turn relative names into names at the root.
std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

bool writePresetsPage(const std::string& sourceFolder, const char* pagePath, ImageBuffer& thumbnail,
                      std::string* failure, bool (*stop)()) {
  // A nested call reports success at once and leaves failure untouched.
  if (writingPresetsPage) return true;
  // Cleared however the page ends, out of memory included, so that the next page is written.
  struct PageInProgress {
    PageInProgress() { writingPresetsPage = true; }
    ~PageInProgress() { writingPresetsPage = false; }
  } inProgress;
  const std::string folder = withSlash(sourceFolder);
  CatalogPage page;
  bool written = startCatalogPage(page, pagePath, kPresetsCatalog, kPresetColumns, folder);
  if (written) {
    // Asked before the pictures, which all processors make in a moment, and before the page.
    const auto stopped = [&] {
      if (stop && stop()) noteCatalogFailure(page, kCatalogStopped);
      // An earlier failure counts as a stop as well, even when no stop function was given.
      return !page.failure.empty();
    };
    std::vector<PresetPicture> pictures;
    for (const std::string& name : findFilesWithExtension(folder.c_str(), ""))
      if (isSettingsFileName(name))
        pictures.push_back(
            {folder + name,
             page.imagesFolder + putCatalogCell(page, name, ".jpg", kShownThumbnailSide, kShownThumbnailSide),
             {}});
    if (!stopped()) writePresetPictures(pictures, thumbnail);
    for (const PresetPicture& picture : pictures) noteCatalogFailure(page, picture.failure);
    // A stop requested during the pictures is caught here; only the note left in page.failure
    // matters, so the result is dropped.
    stopped();
    written = finishCatalogPage(page);
  }
  if (failure) *failure = page.failure;
  return written;
}

bool writePresetsPageForFolder(const char* folder, const char* pagePath, std::string& error, bool (*stop)()) {
  std::error_code failure;
  // With an error code given, a missing path yields false instead of an exception.
  if (!std::filesystem::is_directory(folder, failure)) {
    error = std::string("cannot read the folder ") + folder;
    return false;
  }
  // Freed also when memory runs out on the way.
  const std::unique_ptr<ImageBuffer, BufferDestroyer> thumbnail(
      newImageBuffer(kThumbnailSize, kThumbnailSize, kPixelRGBA8));
  if (!thumbnail) {
    error = "out of memory";
    return false;
  }
  std::string problem;
  const bool written = writePresetsPage(folder, pagePath, *thumbnail, &problem, stop);
  if (!written) error = problem.empty() ? std::string("cannot write the page ") + pagePath : problem;
  return written;
}

}  // namespace corvantix
