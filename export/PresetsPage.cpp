#include "export/PresetsPage.h"

#include <filesystem>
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

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool holdsSettingsExtension(const std::string& name) {
  static constexpr char kExtension[] = ".r4u";
  for (std::size_t at = 0; at + 4 <= name.size(); ++at) {
    std::size_t i = 0;
    while (i < 4 && foldCase(name[at + i]) == kExtension[i]) ++i;
    if (i == 4) return true;
  }
  return false;
}

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void putPreset(CatalogPage& page, const std::string& folder, const std::string& name, ImageBuffer& thumbnail) {
  // A file without a thumbnail shows the placeholder, not the picture of the file before it.
  fillThumbnailPlaceholder(thumbnail);
  SettingsRecord unused{};
  int32_t loadedWidth = 0, loadedHeight = 0;
  readSettingsFile((folder + name).c_str(), LinkPolicy::follow, kReadThumbnailOnly, unused,
                   ThumbnailTarget{&thumbnail, &loadedWidth, &loadedHeight});
  putCatalogCell(page, name, ".jpg", kShownThumbnailSide, kShownThumbnailSide);
  writeCatalogJpegFile(page.imagesFolder + pictureFileName(stemOfName(name) + ".jpg"), &thumbnail);
}

}  // namespace

bool writePresetsPage(const std::string& sourceFolder, const char* pagePath, ImageBuffer& thumbnail) {
  if (writingPresetsPage) return true;
  writingPresetsPage = true;
  const std::string folder = withSlash(sourceFolder);
  CatalogPage page;
  const bool opened = startCatalogPage(page, pagePath, kPresetsCatalog, kPresetColumns, folder);
  if (opened) {
    for (const std::string& name : findFilesWithExtension(folder.c_str(), ""))
      if (holdsSettingsExtension(name)) putPreset(page, folder, name, thumbnail);
    finishCatalogPage(page);
  }
  writingPresetsPage = false;
  return opened;
}

bool writePresetsPageForFolder(const char* folder, const char* pagePath, std::string& error) {
  std::error_code failure;
  if (!std::filesystem::is_directory(folder, failure)) {
    error = std::string("cannot read the folder ") + folder;
    return false;
  }
  ImageBuffer* thumbnail = newImageBuffer(kThumbnailSize, kThumbnailSize, kPixelRGBA8);
  if (!thumbnail) {
    error = "out of memory";
    return false;
  }
  const bool written = writePresetsPage(folder, pagePath, *thumbnail);
  destroyImageBuffer(thumbnail);
  if (!written) error = std::string("cannot write the page ") + pagePath;
  return written;
}

}  // namespace corvantix
