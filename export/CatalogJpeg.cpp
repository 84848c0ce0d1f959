/*
 * Encodes a picture in memory with its metadata blocks and writes it to a file in one go.
 * writeCatalogJpegFile opens the file and turns a failure into text; writeCatalogJpeg does the
 * rest and closes the file on every path.
 */
#include "export/CatalogJpeg.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "image/ImageBuffer.h"
#include "settings/JpegImage.h"
#include "settings/PictureMetadata.h"

namespace corvantix {

namespace {

constexpr int kCatalogQuality = 80;
constexpr int32_t kMinJpegSide = 16;  // the encoder's smallest picture

}  // namespace

bool writeCatalogJpeg(FileHandle file, const ImageBuffer* picture) {
  bool written = true;
  if (picture && hasTiles(*picture)) {
    const Rect whole = levelRect(*picture, 0);
    const KeywordList noKeywords{};
    const std::vector<uint8_t> iptc = iptcJpegBlock(noKeywords, currentUtcDate());
    const std::vector<uint8_t> exif = exifJpegBlock();
    // Six bytes per pixel, with each side counted as at least 16: a picture of 4 by 300 gets 16 *
    // 300 * 6 = 28800 bytes.
    const std::size_t capacity = std::size_t(std::max(picture->width[0], kMinJpegSide)) *
                                 std::size_t(std::max(picture->height[0], kMinJpegSide)) * 6;
    std::vector<uint8_t> stream(capacity);
    const std::size_t size = encodeJpeg(*picture, whole, kCatalogQuality, stream.data(), stream.size(),
                                        JpegSegments{exif.data(), exif.size(), iptc.data(), iptc.size()});
    written = writeToFile(file, stream.data(), size);
  }
  // Cuts off what a longer earlier file would leave behind the new stream.
  written = written && truncateFileAtPosition(file);
  // Closing may change errno, so the reason for a failed write is kept across it.
  const int reason = errno;
  closeFile(file);
  errno = reason;
  return written;
}

std::string writeCatalogJpegFile(const std::string& path, const ImageBuffer* picture) {
  FileHandle file;
  if (!openFileForWriting(path.c_str(), LinkPolicy::refuse, file))
    return path + ": " + refusedFileProblem(path.c_str(), errno);
  return writeCatalogJpeg(file, picture) ? std::string() : path + ": " + std::strerror(errno);
}

}  // namespace corvantix
