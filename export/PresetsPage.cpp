#include "export/PresetsPage.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "export/CatalogJpeg.h"
#include "export/CatalogPage.h"
#include "export/HtmlEscapes.h"
#include "image/ImageBuffer.h"
#include "image/Thumbnail.h"
#include "settings/SettingsFile.h"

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
  if (name.size() <= kLength) return false;
  for (std::size_t i = 0; i < kLength; ++i)
    if (foldCase(name[name.size() - kLength + i]) != kExtension[i]) return false;
  return true;
}

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void putPreset(CatalogPage& page, const std::string& folder, const std::string& name, ImageBuffer& thumbnail) {
  if (!page.failure.empty()) return;
  // A file without a thumbnail shows the placeholder, not the picture of the file before it.
  fillThumbnailPlaceholder(thumbnail);
  SettingsRecord unused{};
  int32_t loadedWidth = 0, loadedHeight = 0;
  readSettingsFile((folder + name).c_str(), LinkPolicy::follow, kReadThumbnailOnly, unused,
                   ThumbnailTarget{&thumbnail, &loadedWidth, &loadedHeight});
  const std::string picture = putCatalogCell(page, name, ".jpg", kShownThumbnailSide, kShownThumbnailSide);
  noteCatalogFailure(page, writeCatalogJpegFile(page.imagesFolder + picture, &thumbnail));
}

}  // namespace

bool writePresetsPage(const std::string& sourceFolder, const char* pagePath, ImageBuffer& thumbnail,
                      std::string* failure, bool (*stop)()) {
  if (writingPresetsPage) return true;
  writingPresetsPage = true;
  const std::string folder = withSlash(sourceFolder);
  CatalogPage page;
  bool written = startCatalogPage(page, pagePath, kPresetsCatalog, kPresetColumns, folder);
  if (written) {
    const auto stopped = [&] {
      if (stop && stop()) noteCatalogFailure(page, kCatalogStopped);
      return !page.failure.empty();
    };
    for (const std::string& name : findFilesWithExtension(folder.c_str(), ""))
      if (isSettingsFileName(name) && !stopped()) putPreset(page, folder, name, thumbnail);
    stopped();
    written = finishCatalogPage(page);
  }
  writingPresetsPage = false;
  if (failure) *failure = page.failure;
  return written;
}

bool writePresetsPageForFolder(const char* folder, const char* pagePath, std::string& error, bool (*stop)()) {
  std::error_code failure;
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
