// EXIF, IPTC and XMP through exiv2: read from a picture, written into the file made of it.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

// Fills the EXIF, IPTC and XMP blocks of `metadata` from the file. Empty when read (or when
// there is nothing to read), otherwise why they are not kept.
std::string readPictureMetadata(const std::string& path, ImageFileFormat format, PictureMetadata& metadata);

// Puts the blocks into the file just written at `path` (PNG, TIFF or JPEG) of a picture of this
// size: the orientation becomes 1 when the reader turned the picture, the dimensions follow
// the picture, the rest is as read. Empty on success, otherwise the problem.
std::string writePictureMetadata(const std::string& path, ImageFileFormat format, const PictureMetadata& metadata,
                                 int32_t width, int32_t height);

}  // namespace corvantix::hosts
