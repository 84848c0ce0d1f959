// Bitmap 239, the dialog's face: cards, wells under every control the table places, the
// memory-dot ring, the preview's bezel and the section headings.
#include <QPainterPath>
#include <optional>
#include <vector>

#include "FaceLayout.h"
#include "Painting.h"
#include "Palette.h"
#include "Pictures.h"
#include "dialog/ControlTable.h"

namespace corvantix::pictures {
namespace {

using dialog::ControlKind;

void card(QPainter& painter, const QRect& rect) {
  painter.save();
  smooth(painter);
  painter.setPen(QPen(QColor(kPanelBorder), 1.0));
  painter.setBrush(QColor(kPanel));
  painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.restore();
  // The highlight lies one row below the top border and stops 4 pixels short of each side, where
  // the rounded corners begin: on the first card it covers x 9 to 382 at y 7.
  painter.fillRect(rect.left() + 4, rect.top() + 1, rect.width() - 8, 1, QColor(kPanelHighlight));
}

void separator(QPainter& painter, int left, int right, int y) {
  // right is exclusive: 12 to 380 at y 184 fills columns 12 to 379 in rows 184 and 185, dark above
  // light.
  painter.fillRect(left, y, right - left, 1, QColor(kEtchDark));
  painter.fillRect(left, y + 1, right - left, 1, QColor(kEtchLight));
}

void heading(QPainter& painter, const SectionHeading& heading) {
  painter.save();
  smooth(painter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(kAccent));
  painter.drawRoundedRect(QRectF(heading.x, heading.baseline - 9, 3, 10), 1.5, 1.5);
  painter.setFont(arialBold(12));
  painter.setPen(QColor(kHeading));
  painter.drawText(QPointF(heading.x + 7, heading.baseline), heading.text);
  painter.restore();
}

// Wells sit just outside what the running dialog draws, so its drawing meets the recess.
void controlWell(QPainter& painter, int id) {
  const std::optional<dialog::ClientRect> layout = dialog::LayoutRect(id);
  if (!layout) return;
  const QRect rect = toQRect(*layout);
  switch (dialog::KindOf(id)) {
    // Track, pad and preview frame are pictures of fixed size, so their wells take that size
    // rather than the layout's, from the corner where the picture is drawn. A 135 x 12 track gets
    // a well of 137 x 14.
    case ControlKind::Slider: well(painter, grown(QRect(rect.left() - 1, rect.top() - 1, 135, 12), 1)); break;
    case ControlKind::DirectionPad: well(painter, grown(QRect(rect.left() - 1, rect.top() - 1, 85, 85), 1)); break;
    case ControlKind::DotPreview: well(painter, grown(QRect(rect.left() - 1, rect.top() - 1, 96, 96), 1)); break;
    case ControlKind::ValueField:
    case ControlKind::CheckBox:
    case ControlKind::ComboBox: well(painter, grown(rect, 1)); break;
    case ControlKind::ColorSwatch:
    case ControlKind::IconButton:
    case ControlKind::PushButton: well(painter, grown(rect, 2)); break;
    default: break;
  }
}

// The preview's bezel round the box the dialog fills (421, 0) to (941, 375), with the black
// frame the dialog draws just outside the box already in place.
void previewBezel(QPainter& painter) {
  const QRect bezel = kPreviewBezel;
  painter.fillRect(bezel, QColor(0xffcdd2d9));
  // Raising the top by one puts the upper edge at y -1, outside the image, because the preview
  // touches the top of the face.
  edges(painter, bezel.adjusted(0, -1, 0, 0), kWellShadow, kWellLight);
  // Each smaller rectangle leaves a rim of the one before, so the order matters. The black one
  // stays visible at x 420, x 941 and y 375.
  painter.fillRect(QRect(419, 0, 524, 378), QColor(0xfff4f5f7));
  painter.fillRect(QRect(420, 0, 522, 376), QColor(0xff000000));
  painter.fillRect(QRect(421, 0, 520, 375), QColor(0xffffffff));
}

// A recessed groove through the dots' picture centres with a socket round each.
void memoryDotRing(QPainter& painter) {
  const std::vector<QPointF> centres = memoryDotCentres();
  QPainterPath path(centres.front());
  for (size_t i = 0; i + 1 < centres.size(); ++i) {
    // Catmull-Rom splines written as Bezier pieces give a smooth curve through every centre. With
    // before (0, 0), from (6, 0) and to (12, 6), the first control point is (6, 0) + (12, 6) / 6 =
    // (8, 1). At either end of the list the end point stands in for its missing neighbour.
    const QPointF before = centres[i == 0 ? 0 : i - 1], from = centres[i], to = centres[i + 1];
    const QPointF after = centres[i + 2 < centres.size() ? i + 2 : i + 1];
    path.cubicTo(from + (to - before) / 6, to - (after - from) / 6, to);
  }
  painter.save();
  smooth(painter);
  painter.setBrush(Qt::NoBrush);
  const auto stroke = [&](QRgb colour, double width, QPointF offset) {
    painter.setPen(QPen(QColor(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path.translated(offset));
  };
  // The groove must go last, to hide all but the rims. The wide strokes reach 8.5 + 0.8 = 9.3
  // pixels from the path against its 8, so on level stretches about 1.3 pixels stay dark above and
  // light below.
  stroke(kWellShadow, 17, {0, -0.8});
  stroke(kWellLight, 17, {0, 0.8});
  stroke(kGroove, 16, {0, 0});
  painter.setPen(QPen(QColor(0xffb3bac3), 1.0));
  for (const QPointF& centre : centres) painter.drawEllipse(centre, 6.5, 6.5);
  painter.restore();
  // Under each dot's picture the groove is exactly the pictures' ground.
  for (const QPointF& centre : centres) painter.fillRect(QRectF(centre - QPointF(4, 4), QSizeF(8, 8)), QColor(kGroove));
}

void statusStrip(QPainter& painter) {
  painter.fillRect(kStatusStrip, QColor(kStatusFill));
  edges(painter, kStatusStrip, kWellShadow, kWellLight);
}

void bottomBar(QPainter& painter) {
  painter.fillRect(kBottomBarRect, QColor(kBottomBar));
  painter.fillRect(kBottomBarRect.left(), kBottomBarRect.top(), kBottomBarRect.width(), 1, QColor(kPanelBorder));
  painter.fillRect(kBottomBarRect.left(), kBottomBarRect.top() + 1, kBottomBarRect.width(), 1, QColor(kPanelHighlight));
}

}  // namespace

QImage drawFace() {
  QImage image = opaqueCanvas(957, 656, kFace);
  QPainter painter(&image);
  // Painted from back to front: the cards go under the separators, wells and headings that lie on
  // them.
  for (const QRect& rect : kCards) card(painter, rect);
  for (const Separator& line : kSeparators) separator(painter, line.left, line.right, line.y);
  bottomBar(painter);
  previewBezel(painter);
  // The zoom buttons share this one well, so the loop over the controls leaves them out.
  well(painter, kZoomGroupWell);
  statusStrip(painter);
  memoryDotRing(painter);
  for (int id = 1; id < kControlIdCount; ++id)
    if (!isInZoomGroup(id)) controlWell(painter, id);
  for (const SectionHeading& section : sectionHeadings()) heading(painter, section);
  return image;
}

}  // namespace corvantix::pictures
