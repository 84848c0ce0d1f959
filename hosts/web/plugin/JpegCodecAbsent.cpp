// The browser build has no libjpeg: settings files it writes carry no thumbnail, and a
// thumbnail it reads shows as the placeholder.
#include "settings/JpegCodec.h"

namespace corvantix {

std::size_t compressJpeg(const uint8_t*, int, int, int, const JpegSegments&, uint8_t*, std::size_t) { return 0; }

JpegDecodeResult decompressJpeg(const uint8_t*, std::size_t, Rgba8Pixels) { return {0, 0, false}; }

}  // namespace corvantix
