#include <vector>

#include "dialog/DialogSession.h"
#include "dialog/FolderRefresh.h"
#include "dialog/HostDisplay.h"
#include "dialog/MemoryDots.h"
#include "dialog/MemoryDotsPageCommand.h"
#include "image/PixelAccess.h"
#include "platform/ui/Drawing.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {
namespace {

constexpr int32_t kFrameBitmap = 217;
constexpr int32_t kThumbnailInset = 4;
constexpr int32_t kDotThumbnailSide = 88;

// The dot-preview image holds a thumbnail only while it has pixels: clearing releases them.
bool holdsThumbnail(const ImageBuffer* image) {
  // Tiles are tested besides the size, so an image without pixels is never read.
  return image && hasTiles(*image) && image->width[0] == kDotThumbnailSide && image->height[0] == kDotThumbnailSide;
}

// Three planes of 8-bit values, as the host's display callback takes them.
std::vector<uint8_t> planesOf(const ImageBuffer& image) {
  const int32_t planeSize = kDotThumbnailSide * kDotThumbnailSide;
  std::vector<uint8_t> planes(size_t(3 * planeSize));
  for (int32_t y = 0; y < kDotThumbnailSide; ++y)
    for (int32_t x = 0; x < kDotThumbnailSide; ++x) {
      const uint32_t pixel = readRaw8(image, 0, x, y);
      // Pixel (1, 2) lies at 2 * 88 + 1 = 177 in the red plane; its green is at 7744 + 177 = 7921
      // and its blue at 15488 + 177 = 15665.
      const size_t at = size_t(y) * size_t(kDotThumbnailSide) + size_t(x);
      planes[at] = uint8_t(redOf(pixel));
      planes[size_t(planeSize) + at] = uint8_t(greenOf(pixel));
      planes[size_t(2 * planeSize) + at] = uint8_t(blueOf(pixel));
    }
  return planes;
}

void displayThumbnail(DialogSession& session, ui::DeviceContext& dc, const ImageBuffer& image, ui::Point at) {
  std::vector<uint8_t> planes = planesOf(image);
  DisplayThroughHost(session, dc,
                     {planes.data(),
                      {0, 0, kDotThumbnailSide, kDotThumbnailSide},
                      kPiModeRgb,
                      kDotThumbnailSide,
                      kDotThumbnailSide * kDotThumbnailSide},
                     at);
}

}  // namespace

void ShowDotThumbnail(DialogSession& session, int32_t index) {
  ImageBuffer* image = session.run.dotPreview;
  if (!image || !loadMemoryDotThumbnail(index, session.run.thumbnail, *image)) return;
  DrawDotPreview(session);
}

void ClearDotPreview(DialogSession& session) {
  if (session.run.dotPreview) releaseImageBuffer(*session.run.dotPreview);
  DrawDotPreview(session);
}

void DrawDotPreview(DialogSession& session) {
  const ui::Rect rect = drawingRect(session, kDotPreviewId);
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  ui::drawPicture(dc, {rect.left, rect.top}, resourceBitmap(kFrameBitmap));
  const ImageBuffer* image = session.run.dotPreview;
  if (!holdsThumbnail(image) || !session.host.displayPixels) return;
  const ui::Point at{rect.left + kThumbnailInset, rect.top + kThumbnailInset};
  ui::intersectClip(dc, {at.x, at.y, at.x + kDotThumbnailSide, at.y + kDotThumbnailSide});
  displayThumbnail(session, dc, *image, at);
}

}  // namespace corvantix::dialog

namespace corvantix::dialog {

bool OnDotPreviewCommand(DialogSession& session) {
  if (runState(session).rightClick) {
    WriteMemoryDotsPage(session);
    return false;
  }
  if (runState(session).ctrlClick) return RefreshSettingsFolder(session);
  if (session.dots.shown < 0) return false;
  RecallDot(session, session.dots.shown);
  return true;
}

}  // namespace corvantix::dialog
