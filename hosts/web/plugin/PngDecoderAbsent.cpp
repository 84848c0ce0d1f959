// The browser build has no libpng; it opens no dialog yet, and only dialogs draw these pictures.
#include "resources/PngDecoder.h"

namespace corvantix {

bool decodePng(std::span<const uint8_t>, DecodedPicture& picture) {
  picture = DecodedPicture{};
  return false;
}

}  // namespace corvantix
