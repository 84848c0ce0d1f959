// The icons of the icon buttons, the pad marker and the style list. Glyphs stay inside the
// part of the icon their button shows: the 16 x 16 buttons show its middle 12 pixels, the
// 24 x 24 buttons its middle 20.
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

// These ids are drawn on a 16 x 16 grid and the rest on 32 x 32, which settles both the scale in
// paintIconGlyph() and the picture size in drawIcon().
bool isSmallIcon(int id) { return id == 151 || id == 152 || id == 153; }

QPen roundPen(QColor colour, double width) { return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Needs at least one point, as the first is read unchecked. The line takes the painter's current
// pen and brush, so callers turn the brush off to keep an open shape from being filled.
void polyline(QPainter& painter, std::initializer_list<QPointF> points) {
  QPainterPath path(*points.begin());
  for (auto point = points.begin() + 1; point != points.end(); ++point) path.lineTo(*point);
  painter.drawPath(path);
}

// A round platter, as of a disc drive, with its hub.
void disc(QPainter& painter, QPointF centre, double radius) {
  // The focal point is moved up and left, 3.6 and 4.5 units for a radius of 9, so the light seems
  // to fall from there. It must stay inside the circle.
  QRadialGradient surface(centre, radius, centre - QPointF(radius * 0.4, radius * 0.5));
  surface.setColorAt(0.0, QColor(0xfff4f7fb));
  surface.setColorAt(0.6, QColor(0xffb8c4d3));
  surface.setColorAt(1.0, QColor(0xff7f8ea3));
  painter.setPen(QPen(QColor(0xff4a5668), 1.0));
  painter.setBrush(surface);
  painter.drawEllipse(centre, radius, radius);
  painter.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, radius * 0.62, radius * 0.62);
  painter.setPen(QPen(QColor(0xff4a5668), 1.0));
  painter.setBrush(QColor(0xffe9edf2));
  painter.drawEllipse(centre, 2.4, 2.4);
}

// A bold arrow from `from` to `to` with an outlined head.
void arrow(QPainter& painter, QPointF from, QPointF to, QRgb colour, QRgb outline) {
  // A unit vector, so the sizes below are in icon units whatever the arrow's length. The two ends
  // must differ, or this divides by zero.
  const QPointF along = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
  const QPointF across(-along.y(), along.x());
  // The head takes the last 6.5 units, so an arrow has to be longer than that to show a shaft.
  // From (16, 2.5) to (16, 16.5) the neck is at y = 10 and the head spans x from 11 to 21.
  const QPointF neck = to - along * 6.5;
  QPainterPath shape;
  shape.moveTo(from + across * 1.8);
  shape.lineTo(neck + across * 1.8);
  shape.lineTo(neck + across * 5.0);
  shape.lineTo(to);
  shape.lineTo(neck - across * 5.0);
  shape.lineTo(neck - across * 1.8);
  shape.lineTo(from - across * 1.8);
  shape.closeSubpath();
  QLinearGradient fill(from, to);
  fill.setColorAt(0.0, mix(colour, 0xffffffff, 0.25));
  fill.setColorAt(1.0, QColor(colour));
  painter.setPen(QPen(QColor(outline), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.setBrush(fill);
  painter.drawPath(shape);
}

// Without the vertical bar it is a minus. With round caps the ink runs from 11.5 - 1.3 = 10.2 to
// 21.8, just inside the middle 12 pixels, 10 to 22, so a longer bar or wider pen would be cut off.
void plus(QPainter& painter, bool vertical) {
  painter.setPen(roundPen(QColor(kInk), 2.6));
  painter.drawLine(QPointF(11.5, 16), QPointF(20.5, 16));
  if (vertical) painter.drawLine(QPointF(16, 11.5), QPointF(16, 20.5));
}

void doubleArrow(QPainter& painter) {
  // Here too the pen decides the room left: the points at 11.5 and 20.5 with half of 2.2 added
  // reach 10.4 and 21.6.
  painter.setPen(roundPen(QColor(kInk), 2.2));
  painter.setBrush(Qt::NoBrush);
  polyline(painter, {{11.5, 11.5}, {15.5, 16}, {11.5, 20.5}});
  polyline(painter, {{16.5, 11.5}, {20.5, 16}, {16.5, 20.5}});
}

void letterI(QPainter& painter) {
  const QPointF centre(16, 16);
  // Gradient ends are in icon coordinates, not relative to the shape, so they have to move with
  // the circle, which spans 7.5 to 24.5.
  QLinearGradient fill(0, 7, 0, 25);
  fill.setColorAt(0.0, QColor(0xff5aa2ee));
  fill.setColorAt(1.0, QColor(0xff2160c4));
  painter.setPen(QPen(QColor(0xff1b4f9e), 1.0));
  painter.setBrush(fill);
  painter.drawEllipse(centre, 8.5, 8.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xffffffff));
  painter.drawEllipse(QPointF(16, 11.6), 1.5, 1.5);
  painter.drawRoundedRect(QRectF(14.7, 14.3, 2.6, 7.2), 1.0, 1.0);
}

void caret(QPainter& painter) {
  painter.setPen(roundPen(QColor(kInk), 2.6));
  painter.setBrush(Qt::NoBrush);
  polyline(painter, {{10.5, 19.5}, {16, 12.5}, {21.5, 19.5}});
}

void die(QPainter& painter) {
  const QRectF face(5.5, 4.5, 21, 21);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 45));
  // The translucent shadow comes first and is shifted right and down, so the face covers all but
  // its lower right rim.
  painter.drawRoundedRect(face.translated(1, 1.5), 4.5, 4.5);
  QLinearGradient fill(face.topLeft(), face.bottomRight());
  fill.setColorAt(0.0, QColor(0xffffffff));
  fill.setColorAt(1.0, QColor(0xffd9dee5));
  painter.setPen(QPen(QColor(0xff59626e), 1.0));
  painter.setBrush(fill);
  painter.drawRoundedRect(face, 4.5, 4.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xff2b313a));
  // Five pips: one at the face's middle, 16, 15, and four at 5.4 units from it along both axes.
  for (auto [x, y] : {std::pair{10.6, 9.6}, {21.4, 9.6}, {16.0, 15.0}, {10.6, 20.4}, {21.4, 20.4}})
    painter.drawEllipse(QPointF(x, y), 1.9, 1.9);
}

void goldenWave(QPainter& painter) {
  QPainterPath wave;
  for (int step = 0; step <= 44; ++step) {
    const double x = 5 + step * 0.5;
    // One full sine period over the 22 units from 5 to 27. Subtracting makes the wave rise first,
    // because y grows downwards: at x = 10.5 the sine is 1 and y is 10.8.
    const double y = 16 - 5.2 * std::sin((x - 5) / 22 * 2 * std::numbers::pi);
    step == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
  }
  painter.setBrush(Qt::NoBrush);
  // The same path is stroked twice, dark at 4.6 and gold at 2.6, which leaves a dark rim of 1 unit
  // on both sides. The ring and the undo arc get their outlines in the same way.
  painter.setPen(roundPen(QColor(0xff8a5a00), 4.6));
  painter.drawPath(wave);
  QLinearGradient gold(0, 10, 0, 22);
  gold.setColorAt(0.0, QColor(0xffffe27a));
  gold.setColorAt(0.5, QColor(0xfff2b824));
  gold.setColorAt(1.0, QColor(0xffc98a0b));
  painter.setPen(QPen(QBrush(gold), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(wave);
}

void ring(QPainter& painter) {
  const QPointF centre(16, 15.5);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0xff3f4955), 5.6));
  painter.drawEllipse(centre, 7.5, 7.5);
  QLinearGradient steel(0, 7, 0, 24);
  steel.setColorAt(0.0, QColor(0xffeef2f6));
  steel.setColorAt(0.5, QColor(0xffa9b4c1));
  steel.setColorAt(1.0, QColor(0xff6c7886));
  painter.setPen(QPen(QBrush(steel), 3.6));
  painter.drawEllipse(centre, 7.5, 7.5);
}

void loadGlyph(QPainter& painter) {
  disc(painter, {13.5, 18}, 9);
  // Drawn after the disc so that the arrow lies on top. This one leaves the disc towards the upper
  // right, while the one in saveGlyph() points down into it.
  arrow(painter, {16.5, 15}, {27, 4.5}, 0xff2f9d58, 0xff1b6338);
}

void saveGlyph(QPainter& painter) {
  disc(painter, {16, 19.5}, 9);
  arrow(painter, {16, 2.5}, {16, 16.5}, 0xff2f6fd6, 0xff1d478f);
}

void undoGlyph(QPainter& painter) {
  const QPointF centre(17, 17);
  constexpr double kRadius = 7.5;
  QPainterPath arc;
  // Qt measures these angles in degrees, anticlockwise from three o'clock. Moving to the start
  // first keeps arcTo() from adding a line from the origin. The arc runs from -60 over 230 degrees
  // and ends at 170.
  arc.arcMoveTo(QRectF(centre.x() - kRadius, centre.y() - kRadius, 2 * kRadius, 2 * kRadius), -60);
  arc.arcTo(QRectF(centre.x() - kRadius, centre.y() - kRadius, 2 * kRadius, 2 * kRadius), -60, 230);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(roundPen(QColor(0xff1d478f), 4.4));
  painter.drawPath(arc);
  painter.setPen(roundPen(QColor(0xff3b82e6), 2.4));
  painter.drawPath(arc);
  // The head at the arc's end, pointing on along it.
  const double end = (-60 + 230) * std::numbers::pi / 180;
  // The sine is negated because y grows downwards. At 170 degrees the tip is about 9.6, 15.7, at
  // the left of the circle and slightly above its middle.
  const QPointF tip = centre + QPointF(std::cos(end), -std::sin(end)) * kRadius;
  // The direction in which the angle increases, here almost straight down. The angles written
  // above must match those given to the arc, or the head comes loose from it.
  const QPointF along(-std::sin(end), -std::cos(end));
  const QPointF across(-along.y(), along.x());
  QPainterPath head;
  head.moveTo(tip + along * 5.5);
  head.lineTo(tip + across * 4.6);
  head.lineTo(tip - across * 4.6);
  head.closeSubpath();
  painter.setPen(QPen(QColor(0xff1d478f), 1.0));
  painter.setBrush(QColor(0xff3b82e6));
  painter.drawPath(head);
}

void layers(QPainter& painter) {
  const QRgb fills[] = {0xff2160c4, 0xff4a90e2, 0xffa8cdf6};
  for (int layer = 0; layer < 3; ++layer) {
    // Sheets are painted from the bottom up, each 4.5 units higher and covering part of the one
    // before. Their tops are at 14.5, 10 and 5.5, so the stack reaches from 5.5 to 25.5.
    const double top = 14.5 - layer * 4.5;
    QPainterPath sheet;
    sheet.moveTo(16, top);
    sheet.lineTo(27, top + 5.5);
    sheet.lineTo(16, top + 11);
    sheet.lineTo(5, top + 5.5);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0xff163f82), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(QColor(fills[layer]));
    painter.drawPath(sheet);
  }
}

void markerDot(QPainter& painter) {
  painter.setPen(QPen(QColor(0xff0b2f7a), 1.0));
  painter.setBrush(QColor(0xff2e7bf0));
  // Sits in the top left corner of the 32 x 32 picture, not in its middle; whoever places the
  // picture has to allow for that 2.5-unit offset.
  painter.drawEllipse(QPointF(2.5, 2.5), 2.0, 2.0);
}

// 16 x 16: the three sun styles.
void mottledSun(QPainter& painter) {
  QRadialGradient body(QPointF(8, 8), 6.5, QPointF(6, 6));
  body.setColorAt(0.0, QColor(0xffffe08a));
  body.setColorAt(1.0, QColor(0xffef8a1c));
  painter.setPen(QPen(QColor(0xffb55f0c), 1.0));
  painter.setBrush(body);
  painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 90, 10, 120));
  for (auto [x, y, r] :
       {std::tuple{5.5, 9.0, 1.4}, {9.5, 5.5, 1.1}, {10.5, 10.0, 1.6}, {7.0, 12.0, 0.9}, {4.8, 5.8, 0.8}})
    painter.drawEllipse(QPointF(x, y), r, r);
}

void yellowDisc(QPainter& painter) {
  painter.setPen(QPen(QColor(0xffcf9b00), 1.0));
  painter.setBrush(QColor(0xffffd43b));
  painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
}

void blackRing(QPainter& painter) {
  QRadialGradient corona(QPointF(8, 8), 8);
  // The glow begins to fade at 0.55 * 8 = 4.4 units, under the black ring that covers 3.4 to 5.8,
  // and reaches full transparency at the picture's edge.
  corona.setColorAt(0.55, QColor(255, 170, 60, 150));
  corona.setColorAt(1.0, QColor(255, 170, 60, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(corona);
  painter.drawEllipse(QPointF(8, 8), 8, 8);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0xff000000), 2.4));
  painter.drawEllipse(QPointF(8, 8), 4.6, 4.6);
}

}  // namespace

// Draws the glyph at any size: its design grid is mapped onto the square, and pen widths scale
// along with it. The painter's state is saved and restored, so calls can be mixed with other
// drawing.
void paintIconGlyph(QPainter& painter, int id, const QRectF& square) {
  painter.save();
  smooth(painter);
  painter.translate(square.topLeft());
  const double design = isSmallIcon(id) ? 16.0 : 32.0;
  // Must follow the translation; the other way round, the square's position would be scaled as
  // well.
  painter.scale(square.width() / design, square.height() / design);
  switch (id) {
    case 5: plus(painter, true); break;
    case 169: plus(painter, false); break;
    case 122: markerDot(painter); break;
    case 151: mottledSun(painter); break;
    case 152: yellowDisc(painter); break;
    case 153: blackRing(painter); break;
    case 186: goldenWave(painter); break;
    case 225: ring(painter); break;
    case 231: doubleArrow(painter); break;
    case 232: layers(painter); break;
    case 235: letterI(painter); break;
    case 236: caret(painter); break;
    case 237: die(painter); break;
    case 240: loadGlyph(painter); break;
    case 241: saveGlyph(painter); break;
    case 242: undoGlyph(painter); break;
    // An unknown id paints nothing, so drawIcon() returns a fully transparent picture for it.
    default: break;
  }
  painter.restore();
}

QImage drawIcon(int id) {
  // The picture has the size of the design grid, so the glyph is drawn at scale 1.
  const int size = isSmallIcon(id) ? 16 : 32;
  QImage image = transparentCanvas(size, size);
  QPainter painter(&image);
  paintIconGlyph(painter, id, QRectF(0, 0, size, size));
  return image;
}

}  // namespace corvantix::pictures
