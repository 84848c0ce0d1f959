// A catalog picture: the whole buffer as a JPEG at quality 80 with the IPTC block (no
// keywords) and the Exif block, alone in its file.
#pragma once

#include <string>

#include "platform/Files.h"

namespace corvantix {

struct ImageBuffer;

// Writes into the open file from its start, cuts it at the end of the stream and closes it.
// A buffer without pixels leaves the file empty. False when a write failed (errno says why).
bool writeCatalogJpeg(FileHandle file, const ImageBuffer* picture);

// The same into a file of the images folder, never through a link. Empty, or the file and
// why it could not be written.
std::string writeCatalogJpegFile(const std::string& path, const ImageBuffer* picture);

}  // namespace corvantix
