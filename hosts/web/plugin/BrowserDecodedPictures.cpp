// The browser build has no libpng: before the plug-in opens, the page's worker decodes the
// embedded pictures with the browser's inflater and hands their pixels in here.
#include <emscripten/emscripten.h>

#include <cstring>
#include <map>

#include "resources/EmbeddedPictures.h"
#include "resources/PngDecoder.h"

namespace corvantix {

namespace {

std::map<const uint8_t*, DecodedPicture>& decodedPictures() {
  static std::map<const uint8_t*, DecodedPicture> pictures;
  return pictures;
}

}  // namespace

bool decodePng(std::span<const uint8_t> png, DecodedPicture& picture) {
  const auto found = decodedPictures().find(png.data());
  if (found == decodedPictures().end()) {
    picture = DecodedPicture{};
    return false;
  }
  picture = found->second;
  return true;
}

}  // namespace corvantix

extern "C" {

EMSCRIPTEN_KEEPALIVE int32_t corvantixPictureCount() { return int32_t(corvantix::embeddedPictures().size()); }

EMSCRIPTEN_KEEPALIVE const uint8_t* corvantixPictureFile(int32_t index) {
  return corvantix::embeddedPictures()[std::size_t(index)].png.data();
}

EMSCRIPTEN_KEEPALIVE int32_t corvantixPictureFileSize(int32_t index) {
  return int32_t(corvantix::embeddedPictures()[std::size_t(index)].png.size());
}

// The picture's pixels, width * 4 bytes a row, copied.
EMSCRIPTEN_KEEPALIVE void corvantixPictureDecoded(int32_t index, int32_t width, int32_t height, const uint8_t* rgba) {
  corvantix::DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(rgba, rgba + std::size_t(width) * std::size_t(height) * 4);
  corvantix::decodedPictures()[corvantix::embeddedPictures()[std::size_t(index)].png.data()] = std::move(picture);
}
}
