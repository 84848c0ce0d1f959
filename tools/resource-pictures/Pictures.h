// Every picture the plug-in carries, each drawn by code.
#pragma once

#include <QImage>
#include <QPainter>
#include <span>

namespace corvantix::pictures {

enum class Kind { bitmap, icon, cursor };

struct PictureMaker {
  Kind kind;
  int id;
  QImage (*draw)();
};

// In the order the files are written; each becomes "<kind>-<id>.png".
std::span<const PictureMaker> pictureMakers();

// Bitmaps the dialog blits onto its face.
QImage drawFace();
QImage drawOliveTrack();
QImage drawBlueTrack();
QImage drawThumb();
QImage drawPadBackground();
QImage drawDotPreviewFrame();
QImage drawLogo();

// The memory dots' images, by bitmap id (202 ... 216).
QImage drawMemoryDot(int id);

// The small dialogs' pictures.
QImage drawWordmark();
QImage drawBanner();
QImage drawMakerLogo();
QImage drawInfoCard();
QImage drawRefusalIcon();

// Icons, by id, 32 x 32 (16 x 16 for the style list's 151, 152 and 153).
QImage drawIcon(int id);
// The same glyph drawn into any square, for pictures that show the buttons.
void paintIconGlyph(QPainter& painter, int id, const QRectF& square);

QImage drawClosedHandCursor();
QImage drawPointingHandCursor();

// The face with every picture placed as the running dialog places it, for the README.
QImage drawDialogMockup(const QImage& previewPicture);

}  // namespace corvantix::pictures
