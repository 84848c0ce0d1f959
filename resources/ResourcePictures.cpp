#include "resources/ResourcePictures.h"

#include <map>
#include <mutex>
#include <utility>

#include "resources/CursorHotSpots.h"
#include "resources/EmbeddedPictures.h"
#include "resources/PngDecoder.h"

namespace corvantix {
namespace {

using PictureKey = std::pair<PictureKind, int32_t>;

// Decoded pictures stay until the library is unloaded: windows keep pointing at their pixels.
struct PictureCache {
  std::mutex mutex;
  std::map<PictureKey, DecodedPicture> pictures;  // nodes never move, so neither do the pixels
};

PictureCache& pictureCache() {
  static PictureCache cache;
  return cache;
}

ui::Picture decodedPicture(PictureKind kind, int32_t id) noexcept {
  try {
    PictureCache& cache = pictureCache();
    const std::lock_guard lock(cache.mutex);
    auto found = cache.pictures.find({kind, id});
    if (found == cache.pictures.end()) {
      DecodedPicture decoded;
      for (const EmbeddedPicture& embedded : embeddedPictures())
        if (embedded.kind == kind && embedded.id == id) decodePng(embedded.png, decoded);
      found = cache.pictures.emplace(PictureKey{kind, id}, std::move(decoded)).first;
    }
    const DecodedPicture& picture = found->second;
    if (picture.rgba.empty()) return {};
    return {picture.width, picture.height, picture.rgba.data()};
  } catch (...) {  // out of memory: the picture is simply not drawn
    return {};
  }
}

}  // namespace

ui::Picture resourceBitmap(int32_t id) { return decodedPicture(PictureKind::bitmap, id); }

ui::Picture resourceIcon(int32_t id) { return decodedPicture(PictureKind::icon, id); }

ui::CursorPicture resourceCursor(int32_t id) {
  ui::CursorPicture cursor{decodedPicture(PictureKind::cursor, id)};
  if (!cursor.picture.rgba) return {};
  for (const CursorHotSpot& hotSpot : kCursorHotSpots)
    if (hotSpot.id == id) cursor.hotX = hotSpot.x, cursor.hotY = hotSpot.y;
  return cursor;
}

}  // namespace corvantix
