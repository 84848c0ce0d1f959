// The two hand cursors, 32 x 32, white with a black outline, drawn round their hot spots
// (the closed hand's middle at 8, 8; the pointing hand's fingertip at 2, 1).
#include <QPainterPath>

#include "Painting.h"
#include "Pictures.h"

namespace corvantix::pictures {
namespace {

// Takes the four edges, not a size. Callers give edges on half pixels, so a 1-pixel outline
// centred on them fills whole pixels: a left edge at 1.5 inks from 1.0 to 2.0.
QPainterPath roundedBox(double left, double top, double right, double bottom, double radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(left, top, right - left, bottom - top), radius, radius);
  return path;
}

QImage drawHand(const QPainterPath& outline, std::initializer_list<QLineF> creases) {
  QImage image = transparentCanvas(32, 32);
  QPainter painter(&image);
  smooth(painter);
  painter.setPen(QPen(QColor(0xff000000), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(QColor(0xffffffff));
  // Stroking the merged shape draws the outer contour alone. The lines between fingers vanish in
  // the union, so the creases have to be drawn afterwards, on top of the white fill.
  painter.drawPath(outline.simplified());
  for (const QLineF& crease : creases) painter.drawLine(crease);
  return image;
}

}  // namespace

QImage drawClosedHandCursor() {
  QPainterPath hand = roundedBox(1.5, 6.5, 15.5, 15.5, 4);
  hand = hand.united(roundedBox(2.5, 4.5, 5.5, 10, 1.5));
  hand = hand.united(roundedBox(5.5, 3.5, 8.5, 10, 1.5));
  hand = hand.united(roundedBox(8.5, 3.5, 11.5, 10, 1.5));
  hand = hand.united(roundedBox(11.5, 4.5, 14.5, 10.5, 1.5));
  hand = hand.united(roundedBox(0.5, 7.5, 4.5, 12.5, 1.8));
  // The creases lie at x = 5.5, 8.5 and 11.5, where neighbouring finger boxes share an edge, so
  // they must move whenever those boxes do.
  return drawHand(hand, {QLineF(5.5, 5.5, 5.5, 8), QLineF(8.5, 5, 8.5, 8), QLineF(11.5, 5.5, 11.5, 8)});
}

QImage drawPointingHandCursor() {
  QPainterPath hand = roundedBox(0.5, 0.5, 4.5, 12.5, 2);
  hand = hand.united(roundedBox(4.5, 5.5, 7.5, 11.5, 1.5));
  hand = hand.united(roundedBox(7.5, 6.5, 10.5, 12, 1.5));
  hand = hand.united(roundedBox(10.5, 7.5, 13.5, 13, 1.5));
  // The palm overlaps the lower ends of all four fingers, which joins them into one shape.
  hand = hand.united(roundedBox(0.5, 9.5, 13.5, 19.5, 4));
  return drawHand(hand, {QLineF(4.5, 7, 4.5, 9.5), QLineF(7.5, 8, 7.5, 10), QLineF(10.5, 9, 10.5, 11)});
}

}  // namespace corvantix::pictures
