/*
 * Supplies the canvases, edge and colour helpers, fonts and PNG writer that the picture makers
 * share. A picture starts on one of the two canvases, and that choice carries through to the file,
 * since savePng looks for an alpha channel to pick RGBA or RGB. The font helpers ask for a family
 * by name, so loadFonts has to succeed before text is drawn, and it needs a running
 * QGuiApplication.
 */
#include "Painting.h"

#include <QFontDatabase>
#include <QImageWriter>

#include "Palette.h"

namespace corvantix::pictures {

QImage opaqueCanvas(int width, int height, QRgb fill) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

QImage transparentCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void smooth(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

QRect toQRect(const dialog::ClientRect& rect) { return {rect.left, rect.top, rect.width(), rect.height()}; }

QRect grown(const QRect& rect, int by) { return rect.adjusted(-by, -by, by, by); }

// The bottom and right lines start one pixel in, so the bottom-left and top-right corners keep the
// topLeft colour. All four lines lie inside the rectangle.
void edges(QPainter& painter, const QRect& rect, QRgb topLeft, QRgb bottomRight) {
  const int left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
  painter.fillRect(left, top, rect.width(), 1, QColor(topLeft));
  painter.fillRect(left, top, 1, rect.height(), QColor(topLeft));
  painter.fillRect(left + 1, bottom, rect.width() - 1, 1, QColor(bottomRight));
  painter.fillRect(right, top + 1, 1, rect.height() - 1, QColor(bottomRight));
}

void well(QPainter& painter, const QRect& rect, QRgb fill) {
  // Zero selects the default fill; opaque black is 0xff000000, not zero, so it can still be asked
  // for.
  painter.fillRect(rect, QColor(fill ? fill : kWellFill));
  edges(painter, rect, kWellShadow, kWellLight);
}

QColor mix(QRgb a, QRgb b, double t) {
  // The cast truncates, so 0.5 is added to round to nearest: 10 and 21 at t = 0.5 give 16.
  const auto channel = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
  return QColor(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
                channel(qAlpha(a), qAlpha(b)));
}

namespace {
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
};

QFont font(int pixelSize, QFont::Weight weight) {
  QFont font("Liberation Sans");
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setHintingPreference(QFont::PreferVerticalHinting);
  return font;
}
}  // namespace

bool loadFonts() {
  // addApplicationFont returns -1 on failure, and one missing file fails the whole load.
  for (const char* file : kFontFiles)
    if (QFontDatabase::addApplicationFont(file) < 0) return false;
  return true;
}

QFont arial(int pixelSize) { return font(pixelSize, QFont::Normal); }
QFont arialBold(int pixelSize) { return font(pixelSize, QFont::Bold); }

bool savePng(const QImage& image, const QString& path) {
  const QImage pixels = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGBA8888)
                                                : image.convertToFormat(QImage::Format_RGB888);
  QImageWriter writer(path, "png");
  writer.setQuality(0);  // the strongest compression
  return writer.write(pixels);
}

}  // namespace corvantix::pictures
