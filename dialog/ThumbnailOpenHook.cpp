/*
 * Draws the thumbnail of the file selected in an open dialog. A selection change fills the shared
 * thumbnail buffer and draws it; a paint message draws the same buffer again without reading the
 * file. The buffer and the settings record come from the ThumbnailOpenArea passed as the dialog's
 * creation parameter.
 */
#include "dialog/ThumbnailOpenHook.h"

#include <string>
#include <vector>

#include "image/PixelAccess.h"
#include "image/Pyramid.h"
#include "image/Resample.h"
#include "image/Thumbnail.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Drawing.h"
#include "settings/TextHelpers.h"

namespace corvantix::dialog {

namespace {

ThumbnailOpenArea& areaOf(ui::Dialog& area) { return *static_cast<ThumbnailOpenArea*>(ui::creationParameter(area)); }

// The thumbnail resampled to the size of control 123's client area.
void drawThumbnail(ui::Dialog& area) {
  ImageBuffer* thumbnail = areaOf(area).thumbnail.buffer;
  const ui::Rect into = ui::controlClientArea(area, kThumbnailAreaId);
  const int32_t width = into.right - into.left, height = into.bottom - into.top;
  // Nothing is drawn without pixels or for an empty area; past this check, both sides are positive
  // for the allocation below.
  if (!thumbnail || !hasTiles(*thumbnail) || width <= 0 || height <= 0) return;
  ImageBuffer* sized = newImageBuffer(width, height, kPixelRGBA8);
  if (!sized) return;
  // The pyramid is built from the thumbnail's current pixels before each resampling, as a new
  // selection changes them.
  if (buildPyramid(*thumbnail) == kPiNoError && resampleImageBuffer(*thumbnail, *sized) == kPiNoError) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t word = readRaw8(*sized, 0, x, y);
        uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        pixel[0] = uint8_t(redOf(word));
        pixel[1] = uint8_t(greenOf(word));
        pixel[2] = uint8_t(blueOf(word));
        // The thumbnail's own alpha is ignored: every pixel is drawn opaque.
        pixel[3] = 255;
      }
    ui::DeviceContext dc = ui::drawingContext(area);
    ui::drawPicture(dc, {into.left, into.top}, ui::Picture{width, height, rgba.data()});
  }
  destroyImageBuffer(sized);
}

void showSelection(ui::Dialog& area, const std::string& path) {
  // An overlong path leaves the area as it was.
  if (path.size() > ui::kMaxDialogPath) return;
  ThumbnailOpenArea& state = areaOf(area);
  // The placeholder replaces the previous file's thumbnail first, so it stays in view when the new
  // selection is a folder or another kind of file.
  if (state.thumbnail.buffer) fillThumbnailPlaceholder(*state.thumbnail.buffer);
  drawThumbnail(area);
  if (!NamesSettingsFile(path)) return;
  readSettingsFile(path.c_str(), LinkPolicy::follow, kReadThumbnailOnly, state.settings, state.thumbnail);
  drawThumbnail(area);
}

}  // namespace

bool NamesSettingsFile(std::string_view path) {
  const std::string text(path);
  // Each position is tried, so "look.R4U.bak" matches as well as "look.r4u".
  for (size_t at = 0; at < text.size(); ++at)
    if (startsWithFolded(text.c_str() + at, ".r4u")) return true;
  return false;
}

bool ThumbnailOpenHook(ui::Dialog& area, ui::Message& message) {
  switch (message.kind) {
    case ui::MessageKind::init: return true;  // the layer centres the file dialog on its owner
    case ui::MessageKind::controlColour: message.paintNothing = true; return true;
    case ui::MessageKind::paint: drawThumbnail(area); return true;
    case ui::MessageKind::notify:
      if (message.code != ui::kNotifyFileSelectionChange) return false;
      showSelection(area, message.text);
      return true;
    default: return false;
  }
}

}  // namespace corvantix::dialog
