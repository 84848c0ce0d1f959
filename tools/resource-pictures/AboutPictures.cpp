// The About box's pictures (on its white ground) and the refusal message's icon.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "Painting.h"
#include "Pictures.h"

namespace corvantix::pictures {
namespace {

// Paints four small fixed-size pictures in code and returns each as a new QImage. Each function
// makes a canvas, turns on smoothing and paints from back to front, so the order of the drawing
// calls decides what covers what. Three canvases are opaque white, while the refusal icon's is
// transparent. The coordinates are pixels of the stated size, so changing a canvas means reworking
// the shapes on it.
constexpr QRgb kTawny = 0xffa8612a;

// A sun with a glow, rays and a flare streak, as the plug-in paints them.
void paintSun(QPainter& painter, QPointF centre, double radius) {
  // The glow reaches four radii: with the banner's radius of 11 that is 44 pixels, which runs past
  // the panel's lower edge, so the caller sets a clip first. Its last stop has zero alpha, leaving
  // no visible rim.
  QRadialGradient glow(centre, radius * 4);
  glow.setColorAt(0.0, QColor(255, 240, 190, 220));
  glow.setColorAt(0.3, QColor(255, 180, 90, 120));
  glow.setColorAt(1.0, QColor(255, 140, 60, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(centre, radius * 4, radius * 4);
  for (int ray = 0; ray < 12; ++ray) {
    // Twelve rays stand 30 degrees apart, and the 0.2 radian turn keeps them off the exact axes.
    // Every third one is longer: 39.6 pixels against 26.4 for a radius of 11.
    const double angle = ray * std::numbers::pi / 6 + 0.2;
    const QPointF direction(std::cos(angle), std::sin(angle));
    const double length = radius * (ray % 3 == 0 ? 3.6 : 2.4);
    // The gradient follows the ray itself, so each fades to nothing at its own tip whatever its
    // length.
    QLinearGradient fade(centre, centre + direction * length);
    fade.setColorAt(0.0, QColor(255, 245, 215, 200));
    fade.setColorAt(1.0, QColor(255, 200, 120, 0));
    painter.setPen(QPen(QBrush(fade), ray % 3 == 0 ? 1.6 : 1.0));
    painter.drawLine(centre, centre + direction * length);
  }
  // The focal point sits up and to the left, which puts the highlight there. The disc is painted
  // last to cover the point where the rays meet.
  QRadialGradient disc(centre, radius, centre - QPointF(radius * 0.3, radius * 0.3));
  disc.setColorAt(0.0, QColor(0xffffffff));
  disc.setColorAt(0.6, QColor(0xfffff1b8));
  disc.setColorAt(1.0, QColor(0xffffb14a));
  painter.setPen(Qt::NoPen);
  painter.setBrush(disc);
  painter.drawEllipse(centre, radius, radius);
}

}  // namespace

// 110 x 14: the maker's name in spaced capitals.
QImage drawWordmark() {
  QImage image = opaqueCanvas(110, 14, 0xffffffff);
  QPainter painter(&image);
  smooth(painter);
  QFont font = arialBold(11);
  // Absolute spacing adds 1.6 pixels after each letter; a larger font or gap can push the name
  // past the 110-pixel edge, where it is cut off.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
  painter.setFont(font);
  painter.setPen(QColor(kTawny));
  painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, "TAWNY QUINCE");
  return image;
}

// 21 x 21: a quince with its leaf.
QImage drawMakerLogo() {
  QImage image = opaqueCanvas(21, 21, 0xffffffff);
  QPainter painter(&image);
  smooth(painter);
  // Four curves run clockwise from the top and end at the starting point, so the outline closes
  // without a seam.
  QPainterPath fruit;
  fruit.moveTo(10.5, 4.5);
  fruit.cubicTo(14.5, 4.0, 15.0, 8.0, 16.5, 10.5);
  fruit.cubicTo(18.5, 14.0, 16.0, 19.5, 10.5, 19.5);
  fruit.cubicTo(5.0, 19.5, 2.5, 14.0, 4.5, 10.5);
  fruit.cubicTo(6.0, 8.0, 6.5, 4.0, 10.5, 4.5);
  QRadialGradient skin(QPointF(10.5, 13), 9, QPointF(8, 10));
  skin.setColorAt(0.0, QColor(0xfffbd77a));
  skin.setColorAt(0.7, QColor(0xffe0a23a));
  skin.setColorAt(1.0, QColor(kTawny));
  painter.setPen(QPen(QColor(0xff7c4519), 1.0));
  painter.setBrush(skin);
  painter.drawPath(fruit);
  // The leaf and then the stem come after the fruit because both overlap its top.
  QPainterPath leaf;
  leaf.moveTo(10.8, 4.8);
  leaf.cubicTo(12.0, 1.0, 16.0, 0.8, 18.5, 1.8);
  leaf.cubicTo(16.5, 4.8, 13.5, 5.8, 10.8, 4.8);
  painter.setPen(QPen(QColor(0xff3f6b1f), 1.0));
  painter.setBrush(QColor(0xff6fa83a));
  painter.drawPath(leaf);
  painter.setPen(QPen(QColor(0xff5b3414), 1.2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(10.5, 5), QPointF(10.0, 2.5));
  return image;
}

// 303 x 75: the product's banner, a dusk sky with its sun and name.
QImage drawBanner() {
  QImage image = opaqueCanvas(303, 75, 0xffffffff);
  QPainter painter(&image);
  smooth(painter);
  // The half-pixel inset lets a one-pixel pen fill whole pixels: the left edge at 0.5 covers 0 to
  // 1, the right one at 302.5 covers 302 to 303.
  const QRectF panel(0.5, 0.5, 302, 74);
  QLinearGradient sky(panel.topLeft(), panel.bottomLeft());
  sky.setColorAt(0.0, QColor(0xff1c2b5e));
  sky.setColorAt(0.55, QColor(0xff6a3b8c));
  sky.setColorAt(1.0, QColor(0xffee8c43));
  QPainterPath clip;
  // One rounded path serves as sky, clip and outline, so the three always agree.
  clip.addRoundedRect(panel, 7, 7);
  painter.setPen(Qt::NoPen);
  painter.setBrush(sky);
  painter.drawPath(clip);
  painter.setClipPath(clip);
  paintSun(painter, {54, 44}, 11);
  // Hills in front of the sun.
  QPainterPath hills;
  // The shape runs to the image's edges and relies on the clip for the rounded corners. It has no
  // outline because paintSun leaves the painter without a pen.
  hills.moveTo(0, 62);
  hills.cubicTo(40, 52, 80, 58, 120, 60);
  hills.cubicTo(180, 63, 240, 54, 303, 58);
  hills.lineTo(303, 75);
  hills.lineTo(0, 75);
  painter.setBrush(QColor(0xff241a3d));
  painter.drawPath(hills);
  // The clip must go before the outline is drawn, or it would cut away the outer half of the
  // stroke.
  painter.setClipping(false);
  painter.setPen(QPen(QColor(0xff141c3d), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(clip);

  painter.setPen(QColor(0xffffffff));
  painter.setFont(arialBold(30));
  // The point is the left end of the baseline, not a top corner. At 104 the name starts clear of
  // the glow, which ends at 54 + 44 = 98.
  painter.drawText(QPointF(104, 38), "Corvantix");
  painter.setFont(arial(13));
  painter.setPen(QColor(0xffffe3c2));
  painter.drawText(QPointF(106, 56), "Draws fantasy suns");
  return image;
}

// 32 x 32, on any ground: a red no-entry sign.
QImage drawRefusalIcon() {
  QImage image = transparentCanvas(32, 32);
  QPainter painter(&image);
  smooth(painter);
  QRadialGradient red(QPointF(16, 16), 14, QPointF(12, 10));
  red.setColorAt(0.0, QColor(0xffff7a6e));
  red.setColorAt(1.0, QColor(0xffc4231a));
  painter.setPen(QPen(QColor(0xff7d130d), 1.0));
  painter.setBrush(red);
  // Radius 14 plus half the pen reaches from 1.5 to 30.5, so the rim stays inside the 32 pixels.
  painter.drawEllipse(QPointF(16, 16), 14, 14);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xffffffff));
  // The bar is centred on the disc: 7.5 + 17 / 2 and 13.5 + 5 / 2 both give 16.
  painter.drawRoundedRect(QRectF(7.5, 13.5, 17, 5), 1.5, 1.5);
  return image;
}

}  // namespace corvantix::pictures
