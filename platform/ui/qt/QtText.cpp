// "Arial" at a character height of 11 pixels (8 points at 96 dots per inch), whatever the
// screen; fontconfig resolves the name to a metric-compatible face.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/ui/WindowSystem.h"
#include "platform/ui/qt/QtWindow.h"

namespace corvantix::ui::qt {

const QFont& dialogFont() {
  static const QFont font = [] {
    QFont arial("Arial");
    arial.setPixelSize(11);
    return arial;
  }();
  return font;
}

}  // namespace corvantix::ui::qt

namespace corvantix::ui::native {

namespace {

// Room for glyphs that reach past their advance on either side.
constexpr int32_t kOverhang = 2;

QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

}  // namespace

TextExtent measureText(std::string_view utf8) {
  if (!open()) return {};
  const QFontMetrics metrics(qt::dialogFont());
  return {metrics.horizontalAdvance(textOf(utf8)), metrics.height()};
}

TextRaster rasterizeText(std::string_view utf8) {
  TextRaster raster;
  if (!open() || utf8.empty()) return raster;
  const QFontMetrics metrics(qt::dialogFont());
  const QString text = textOf(utf8);
  raster.left = -kOverhang;
  raster.width = metrics.horizontalAdvance(text) + 2 * kOverhang;
  raster.height = metrics.height();
  QImage image(raster.width, raster.height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setFont(qt::dialogFont());
    painter.setPen(Qt::white);
    painter.drawText(kOverhang, metrics.ascent(), text);
  }
  raster.coverage.resize(size_t(raster.width) * size_t(raster.height));
  for (int32_t y = 0; y < raster.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int32_t x = 0; x < raster.width; ++x)
      raster.coverage[size_t(y) * size_t(raster.width) + size_t(x)] = uint8_t(qAlpha(row[x]));
  }
  return raster;
}

}  // namespace corvantix::ui::native
