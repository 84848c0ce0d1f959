#include "export/CatalogJpeg.h"

#include <algorithm>
#include <vector>

#include "image/ImageBuffer.h"
#include "settings/JpegImage.h"
#include "settings/PictureMetadata.h"

namespace corvantix {

namespace {

constexpr int kCatalogQuality = 80;
constexpr int32_t kMinJpegSide = 16;  // the encoder's smallest picture

}  // namespace

void writeCatalogJpeg(FileHandle file, const ImageBuffer* picture) {
  if (picture && hasTiles(*picture)) {
    const Rect whole = levelRect(*picture, 0);
    const KeywordList noKeywords{};
    const std::vector<uint8_t> iptc = iptcJpegBlock(noKeywords, currentUtcDate());
    const std::vector<uint8_t> exif = exifJpegBlock();
    const std::size_t capacity = std::size_t(std::max(picture->width[0], kMinJpegSide)) *
                                 std::size_t(std::max(picture->height[0], kMinJpegSide)) * 6;
    std::vector<uint8_t> stream(capacity);
    const std::size_t size = encodeJpeg(*picture, whole, kCatalogQuality, stream.data(), stream.size(),
                                        JpegSegments{exif.data(), exif.size(), iptc.data(), iptc.size()});
    writeToFile(file, stream.data(), size);
  }
  truncateFileAtPosition(file);
  closeFile(file);
}

void writeCatalogJpegFile(const std::string& path, const ImageBuffer* picture) {
  FileHandle file;
  if (openFileForWriting(path.c_str(), LinkPolicy::follow, file)) writeCatalogJpeg(file, picture);
}

}  // namespace corvantix
