// The pictures of the dialog's self-drawn controls: slider tracks and thumb, the direction pad,
// the dot preview's frame, the memory dots and the logo.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "Painting.h"
#include "Palette.h"
#include "Pictures.h"

namespace corvantix::pictures {
namespace {

// A recessed groove, 135 x 12, whose colour runs from dark at the left to light at the right.
QImage drawTrack(QRgb dark, QRgb light) {
  QImage image = opaqueCanvas(135, 12, light);
  // How much each row is darkened (negative) or lit: a groove lit from above.
  constexpr double kRowShade[12] = {-0.42, -0.22, -0.08, 0.0, 0.03, 0.04, 0.04, 0.03, 0.0, -0.03, 0.05, 0.45};
  for (int x = 0; x < image.width(); ++x) {
    const double t = std::pow(x / double(image.width() - 1), 0.85);
    const QRgb base = mix(dark, light, t).rgb();
    for (int y = 0; y < image.height(); ++y) {
      double shade = kRowShade[y];
      if (x == 0) shade = std::min(shade, -0.3);
      if (x == image.width() - 1) shade = std::max(shade, 0.3);
      const QRgb target = shade < 0 ? 0xff000000 : 0xffffffff;
      image.setPixel(x, y, mix(base, target, std::abs(shade)).rgb());
    }
  }
  return image;
}

}  // namespace

QImage drawOliveTrack() { return drawTrack(0xff4b4e3b, 0xffdcddc9); }
QImage drawBlueTrack() { return drawTrack(0xff3a4456, 0xffcfd7e3); }

// A raised knob, 12 x 10, opaque because it is blitted.
QImage drawThumb() {
  QImage image = opaqueCanvas(12, 10, 0xffffffff);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) image.setPixel(x, y, mix(0xfffdfdfe, 0xffd3d8df, y / 9.0).rgb());
  QPainter painter(&image);
  edges(painter, image.rect(), 0xff7c848f, 0xff4c535d);
  painter.fillRect(1, 1, 10, 1, QColor(0xffffffff));
  painter.fillRect(1, 1, 1, 8, QColor(0xfffafbfc));
  // Corners between edge colours, so the knob reads as rounded on any part of the track.
  for (auto [x, y] : {std::pair{0, 0}, {11, 0}, {0, 9}, {11, 9}}) image.setPixel(x, y, 0xff8e959f);
  // Grip lines.
  for (int x : {4, 7}) {
    painter.fillRect(x, 3, 1, 4, QColor(0xff8a929c));
    painter.fillRect(x + 1, 3, 1, 4, QColor(0xffffffff));
  }
  return image;
}

// The direction pad: a grey sphere (centre at pixel 42, 41, the rim 33 pixels out) with an
// eight-pointed star, on the recess the face gives the pad.
QImage drawPadBackground() {
  QImage image = opaqueCanvas(85, 85, kWellFill);
  QPainter painter(&image);
  smooth(painter);
  const QPointF centre(42.5, 41.5);
  constexpr double kRadius = 34.5;

  QRadialGradient shadow(centre + QPointF(0, 1.5), kRadius + 3);
  shadow.setColorAt(0.85, QColor(0, 0, 0, 60));
  shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawEllipse(centre + QPointF(0, 1.5), kRadius + 3, kRadius + 3);

  QRadialGradient body(centre, kRadius, centre - QPointF(12, 13));
  body.setColorAt(0.0, QColor(0xfff9fafb));
  body.setColorAt(0.55, QColor(0xffc9ced5));
  body.setColorAt(1.0, QColor(0xff8c939d));
  painter.setBrush(body);
  painter.setPen(QPen(QColor(0xff6d747e), 1.0));
  painter.drawEllipse(centre, kRadius, kRadius);

  // Rings at a third and two thirds of the way out.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 255, 255, 120), 1.0));
  for (double r : {11.0, 22.0}) painter.drawEllipse(centre + QPointF(0.5, 0.5), r, r);
  painter.setPen(QPen(QColor(60, 68, 80, 70), 1.0));
  for (double r : {11.0, 22.0}) painter.drawEllipse(centre, r, r);

  // The star: long points on the axes, short ones between, each half lit and half shaded.
  for (int point = 0; point < 8; ++point) {
    const double angle = point * std::numbers::pi / 4 - std::numbers::pi / 2;
    const double length = point % 2 == 0 ? 30.0 : 17.0;
    const double halfWidth = point % 2 == 0 ? 4.2 : 3.2;
    const QPointF tip = centre + QPointF(std::cos(angle), std::sin(angle)) * length;
    const QPointF side(-std::sin(angle) * halfWidth, std::cos(angle) * halfWidth);
    QPainterPath lit, shaded;
    lit.moveTo(centre);
    lit.lineTo(centre + side);
    lit.lineTo(tip);
    lit.closeSubpath();
    shaded.moveTo(centre);
    shaded.lineTo(centre - side);
    shaded.lineTo(tip);
    shaded.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(point % 2 == 0 ? 0xff97a0ab : 0xffb0b8c1));
    painter.drawPath(lit);
    painter.setBrush(QColor(point % 2 == 0 ? 0xff6c7683 : 0xff8a949f));
    painter.drawPath(shaded);
  }
  painter.setBrush(QColor(0xff434b56));
  painter.drawEllipse(centre, 2.2, 2.2);
  return image;
}

// 96 x 96: a four-pixel frame round the 88 x 88 place of a memory dot's thumbnail.
QImage drawDotPreviewFrame() {
  QImage image = opaqueCanvas(96, 96, kWellFill);
  QPainter painter(&image);
  edges(painter, image.rect(), 0xff8d949e, 0xffffffff);
  painter.fillRect(1, 1, 94, 94, QColor(0xffc4c9d1));
  edges(painter, QRect(1, 1, 94, 94), 0xffe9ecf0, 0xffa9b0b9);
  edges(painter, QRect(3, 3, 90, 90), 0xff5f6771, 0xff8a919b);
  // The empty place: a soft ramp with the faint outline of a sun.
  for (int y = 4; y < 92; ++y) painter.fillRect(4, y, 88, 1, mix(0xfff1f3f6, 0xffdadee4, (y - 4) / 87.0));
  smooth(painter);
  painter.setPen(QPen(QColor(0xffc5cad2), 1.5));
  painter.setBrush(Qt::NoBrush);
  const QPointF centre(48, 48);
  painter.drawEllipse(centre, 11, 11);
  for (int ray = 0; ray < 8; ++ray) {
    const double angle = ray * std::numbers::pi / 4;
    const QPointF direction(std::cos(angle), std::sin(angle));
    painter.drawLine(centre + direction * 16, centre + direction * 22);
  }
  return image;
}

// The product's logo, 32 x 32, on the command bar: a sun rising in a dusk sky.
QImage drawLogo() {
  QImage image = opaqueCanvas(32, 32, kBottomBar);
  QPainter painter(&image);
  smooth(painter);
  const QRectF tile(1.5, 1.5, 29, 29);
  QLinearGradient sky(tile.topLeft(), tile.bottomLeft());
  sky.setColorAt(0.0, QColor(0xff1f2f63));
  sky.setColorAt(0.62, QColor(0xff7a3f8f));
  sky.setColorAt(1.0, QColor(0xfff08a3c));
  painter.setPen(QPen(QColor(0xff18214a), 1.0));
  painter.setBrush(sky);
  painter.drawRoundedRect(tile, 6.5, 6.5);

  painter.setClipPath([&] {
    QPainterPath clip;
    clip.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    return clip;
  }());
  const QPointF sun(16, 17);
  QRadialGradient glow(sun, 15);
  glow.setColorAt(0.0, QColor(255, 236, 170, 230));
  glow.setColorAt(0.4, QColor(255, 170, 70, 110));
  glow.setColorAt(1.0, QColor(255, 120, 40, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(sun, 15, 15);
  painter.setPen(QPen(QColor(255, 240, 200, 200), 1.0));
  for (int ray = 0; ray < 8; ++ray) {
    const double angle = ray * std::numbers::pi / 4 + std::numbers::pi / 8;
    const QPointF direction(std::cos(angle), std::sin(angle));
    painter.drawLine(sun + direction * 7.5, sun + direction * (ray % 2 ? 11.0 : 13.5));
  }
  QRadialGradient disc(sun, 6, sun - QPointF(1.5, 1.5));
  disc.setColorAt(0.0, QColor(0xffffffff));
  disc.setColorAt(0.5, QColor(0xfffff0b0));
  disc.setColorAt(1.0, QColor(0xffffb347));
  painter.setPen(Qt::NoPen);
  painter.setBrush(disc);
  painter.drawEllipse(sun, 5.5, 5.5);
  // A thin horizon across the foot of the tile.
  painter.setBrush(QColor(0xff2a1f45));
  painter.drawRect(QRectF(0, 24.5, 32, 8));
  painter.setBrush(QColor(255, 190, 120, 150));
  painter.drawRect(QRectF(0, 24.5, 32, 0.8));
  return image;
}

// Memory dots, 8 x 8 on the ring's colour: circles for kept dots, squares for temporary ones.
QImage drawMemoryDot(int id) {
  struct Look {
    int id;
    bool circle;
    QRgb fill, rim;
  };
  static constexpr Look kLooks[] = {
      {203, true, 0xffffffff, 0xff8a929c},   // empty
      {210, true, 0xffaab1ba, 0xff6f7782},   // empty, pressed
      {215, true, 0xff7d93ad, 0xff46576c},   // filled, kept
      {216, true, 0xff4f6580, 0xff2e3b4c},   // ... pressed
      {213, false, 0xff7d93ad, 0xff46576c},  // filled, temporary
      {214, false, 0xff4f6580, 0xff2e3b4c},  // ... pressed
      {208, true, 0xfff5982a, 0xffa85a10},   // current, kept
      {212, true, 0xff9a5b24, 0xff5c3311},   // ... pressed
      {202, false, 0xfff5982a, 0xffa85a10},  // current, temporary
      {211, false, 0xff9a5b24, 0xff5c3311},  // ... pressed
  };
  QImage image = opaqueCanvas(8, 8, kGroove);
  for (const Look& look : kLooks) {
    if (look.id != id) continue;
    QPainter painter(&image);
    smooth(painter);
    QLinearGradient fill(0, 0.5, 0, 7.5);
    fill.setColorAt(0.0, mix(look.fill, 0xffffffff, 0.35));
    fill.setColorAt(1.0, QColor(look.fill));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(look.rim), 1.0));
    if (look.circle)
      painter.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    else
      painter.drawRoundedRect(QRectF(0.5, 0.5, 7, 7), 1.2, 1.2);
  }
  return image;
}

}  // namespace corvantix::pictures
