// The main dialog as it will look: the face with every picture placed where the running dialog
// places it (tracks with thumbs, pads with markers, dots, icons on their buttons), stand-ins
// for the standard controls, and a picture in the preview. For the README, not the plug-in.
#include <QLinearGradient>
#include <map>
#include <optional>

#include "Painting.h"
#include "Pictures.h"
#include "dialog/ControlTable.h"
#include "dialog/LabelTexts.h"

namespace corvantix::pictures {
namespace {

using dialog::ControlKind;

// Used both for the bar's height and for the offset of the client picture below it, so the two
// can't drift apart.
constexpr int kTitleHeight = 30;
constexpr QRgb kWidgetBorder = 0xff8f97a2;

// Slider values: the plug-in's defaults.
const std::map<int, int> kSliderValues = {
    {37, 38},  {39, 0},   {45, 26}, {43, 30}, {41, 24}, {47, 83},  {71, 45},  {98, 47}, {69, 49},
    {110, 25}, {114, 50}, {13, 94}, {10, 77}, {11, 52}, {12, 61},  {51, 51},  {65, 25}, {67, 33},
    {55, 67},  {57, 99},  {59, 35}, {61, 72}, {63, 42}, {103, 94}, {107, 30},
};
// This map and the next are read with at(), so a swatch or check box that has a layout rectangle
// but no entry here makes the drawing throw std::out_of_range.
const std::map<int, QRgb> kSwatchColours = {{7, 0xff8e87bf}, {8, 0xffb99e3a}, {9, 0xffcf9740}, {14, 0xffbf9958}};
const std::map<int, bool> kChecked = {{48, true}, {52, false}, {105, true}};

// One pixel is added on each side. The face cuts its wells to the same corner, so a change here
// needs one in controlWell too.
QRect drawingRect(const QRect& layout) { return grown(layout, 1); }

// The label placement of the running dialog: 2 pixels up, centred on 14 pixels, aligned.
void label(QPainter& painter, QRect rect, const QString& text, bool leftAligned, bool centred = false) {
  // Shrinking first makes the centring work on the reduced height. Top 100 and height 20 become
  // top 98 and height 18, then (18 - 14) / 2 = 2 moves the text line back to 100.
  rect.setBottom(rect.bottom() - 2);
  rect.translate(0, -2);
  rect.translate(0, (rect.height() - 14) / 2);
  const int width = QFontMetrics(painter.font()).horizontalAdvance(text);
  // centred wins over leftAligned. With neither, the text ends at the right edge, and a text wider
  // than the rectangle gets a negative shift and sticks out to the left.
  if (centred)
    rect.translate((rect.width() - width) / 2, 0);
  else if (!leftAligned)
    rect.translate(rect.width() - width, 0);
  painter.drawText(QPointF(rect.left(), rect.top() + QFontMetrics(painter.font()).ascent()), text);
}

void slider(QPainter& painter, int id, const dialog::ControlSpec& spec, const QRect& rect) {
  const QRect draw = drawingRect(rect);
  painter.drawImage(draw.topLeft(), spec.imageId == 101 ? drawOliveTrack() : drawBlueTrack());
  const int value = kSliderValues.at(id);
  // On a track 135 wide the thumb travels 135 - 15 = 120 pixels: value 38 gives 38 * 120 / 100 =
  // 45, plus 1 for the rim. The multiplication must come first, as value / 100 alone is 0 for
  // every value from 0 to 99.
  painter.drawImage(QPoint(draw.left() + 1 + value * (draw.width() - 15) / 100, draw.top() + 1), drawThumb());
}

void field(QPainter& painter, const QRect& rect, const QString& text) {
  painter.fillRect(rect, Qt::white);
  edges(painter, rect, kWidgetBorder, 0xffc3c9d1);
  painter.setPen(Qt::black);
  painter.drawText(rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void swatch(QPainter& painter, const QRect& rect, QRgb colour) {
  edges(painter, rect, 0xfff0f0f0, 0xff000000);
  edges(painter, rect.adjusted(1, 1, -1, -1), 0xffffffff, 0xff808080);
  painter.fillRect(rect.adjusted(2, 2, -2, -2), QColor(0xffdedede));
  painter.fillRect(rect.adjusted(2, 2, -2, -2), QColor(colour));
}

void raisedButton(QPainter& painter, const QRect& rect, bool isDefault) {
  // Callers go on drawing with their own pen and brush, so what is set here must not outlive the
  // call.
  painter.save();
  smooth(painter);
  QLinearGradient face(rect.topLeft(), rect.bottomLeft());
  face.setColorAt(0.0, QColor(0xfffdfdfe));
  face.setColorAt(1.0, QColor(0xffe4e8ed));
  painter.setPen(QPen(QColor(isDefault ? 0xff3b73c8 : 0xff9aa2ad), isDefault ? 1.6 : 1.0));
  painter.setBrush(face);
  painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.restore();
}

void iconButton(QPainter& painter, const QRect& rect, int iconId, bool enabled) {
  raisedButton(painter, rect, false);
  painter.save();
  // The clip keeps the icon off the button's outer two pixels, and the opacity fades only the icon
  // because the button is already painted.
  painter.setClipRect(rect.adjusted(2, 2, -2, -2));
  painter.setOpacity(enabled ? 1.0 : 0.3);
  painter.drawImage(QPoint(rect.center().x() - 15, rect.center().y() - 15), drawIcon(iconId));
  painter.restore();
}

void textButton(QPainter& painter, const QRect& rect, const QString& text, bool isDefault) {
  raisedButton(painter, rect, isDefault);
  painter.setPen(Qt::black);
  painter.drawText(rect, Qt::AlignCenter, text);
}

void checkBox(QPainter& painter, const QRect& rect, bool checked) {
  const QRect box = rect.adjusted(0, 0, -1, -1);
  painter.fillRect(box, Qt::white);
  edges(painter, box, kWidgetBorder, 0xffb5bcc6);
  if (!checked) return;
  painter.save();
  smooth(painter);
  painter.setPen(QPen(QColor(0xff1f2630), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(box.left() + 3, box.top() + 6.5), QPointF(box.left() + 5.5, box.top() + 9.5),
                                  QPointF(box.left() + 10, box.top() + 3.5)}));
  painter.restore();
}

void comboBox(QPainter& painter, const QRect& rect, int iconId, const QString& text) {
  painter.fillRect(rect, Qt::white);
  edges(painter, rect, kWidgetBorder, 0xffc3c9d1);
  int x = rect.left() + 4;
  // A negative id means no icon, and the text then starts 4 pixels in instead of 23.
  if (iconId >= 0) {
    painter.drawImage(QPoint(x, rect.top()), drawIcon(iconId));
    x += 19;
  }
  painter.setPen(Qt::black);
  painter.drawText(QRect(x, rect.top(), rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  // Painted after the text, so it covers text that runs under it. right() is the last column
  // inside the rectangle: for columns 0 to 99 the button takes 84 to 98 and leaves the border at
  // 99.
  const QRect button(rect.right() - 15, rect.top() + 1, 15, rect.height() - 2);
  painter.fillRect(button, QColor(0xffeceff3));
  painter.fillRect(button.left(), button.top(), 1, button.height(), QColor(0xffc3c9d1));
  painter.save();
  smooth(painter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xff3a424d));
  const QPointF c = QRectF(button).center();
  painter.drawPolygon(QPolygonF({c + QPointF(-3.5, -1.5), c + QPointF(3.5, -1.5), c + QPointF(0, 2.5)}));
  painter.restore();
}

void pad(QPainter& painter, const QRect& rect, double x, double y) {
  const QRect draw = drawingRect(rect);
  painter.drawImage(draw.topLeft(), drawPadBackground());
  // x and y are fractions of the 33 pixels from the centre to the rim. The cast cuts towards zero:
  // (-0.3, -0.18) gives -9.9 and -5.94, so the marker moves by -9 and -5, to (33, 36) within the
  // pad.
  const QPoint marker(draw.left() + 42 + static_cast<int>(33 * x), draw.top() + 41 + static_cast<int>(33 * y));
  painter.save();
  painter.setPen(QPen(QColor(0xffffff00), 2));
  painter.drawLine(QPoint(draw.left() + 41, draw.top() + 40), marker);
  painter.restore();
  painter.drawImage(marker - QPoint(2, 2), drawIcon(122));
}

// The preview at 100 %: the box filled by the picture from the given pan.
void preview(QPainter& painter, const QImage& picture) {
  const QRect box(421, 0, 520, 375);
  // The view centres on 65 % of the width and half the height, then is held inside the picture:
  // 1000 x 800 gives a pan of 390 and 213. The inner max stops the upper limit going below 0 for a
  // small picture, which std::clamp does not allow.
  const int panX = std::clamp(picture.width() * 65 / 100 - box.width() / 2, 0, std::max(0, picture.width() - 520));
  const int panY = std::clamp(picture.height() / 2 - box.height() / 2, 0, std::max(0, picture.height() - 375));
  painter.fillRect(box, Qt::white);
  const QImage shown = picture.copy(panX, panY, std::min(520, picture.width()), std::min(375, picture.height()));
  // A picture smaller than the box is centred on the white: 400 x 300 lands at x 421 + 60 = 481
  // and y 37.
  painter.drawImage(QPoint(421 + (520 - shown.width()) / 2, (375 - shown.height()) / 2), shown);
}

void memoryDots(QPainter& painter, const QImage& picture) {
  for (size_t i = 0; i < dialog::kMemoryDotRing.size(); ++i) {
    const auto [x, y] = dialog::kMemoryDotRing[i];
    // A fixed sample state: dot 0 is current and temporary, 3, 4 and 9 are filled and kept, 6 is
    // filled and temporary, the others are empty.
    const int image = i == 0 ? 202 : i == 3 || i == 4 || i == 9 ? 215 : i == 6 ? 213 : 203;
    painter.drawImage(QPoint(x - 1, y + 1), drawMemoryDot(image));
  }
  const QRect frame(418, 459, 96, 96);
  painter.drawImage(frame.topLeft(), drawDotPreviewFrame());
  // Cutting the largest centred square first keeps the scaling to 88 x 88 free of distortion: 600
  // x 400 gives the 400-wide piece from x 100.
  const int side = std::min(picture.width(), picture.height());
  const QImage square = picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
  painter.drawImage(QRect(frame.left() + 4, frame.top() + 4, 88, 88), square);
}

void control(QPainter& painter, int id) {
  const std::optional<dialog::ClientRect> layout = dialog::LayoutRect(id);
  // Ids without a rectangle are passed over, which lets the caller walk the whole id range.
  if (!layout) return;
  const QRect rect = toQRect(*layout);
  const dialog::ControlSpec spec = dialog::LookupControl(id);
  painter.setFont(arial(11));
  painter.setPen(Qt::black);
  switch (dialog::KindOf(id)) {
    case ControlKind::Slider: slider(painter, id, spec, rect); break;
    // mainId leads from the field to its slider, so the number and the thumb come from the same
    // entry.
    case ControlKind::ValueField: field(painter, rect, QString::number(kSliderValues.at(spec.mainId))); break;
    // For a label, minValue carries the alignment rather than a range limit. Id 76 takes neither
    // its text nor its alignment from the table.
    case ControlKind::Label:
      if (id == 76)
        label(painter, drawingRect(rect).adjusted(1, 0, 0, 0), "Corvantix settings", false, true);
      else
        label(painter, drawingRect(rect), QString::fromUtf8(dialog::LabelText(spec.labelIndex).data()),
              spec.minValue == dialog::kLabelLeftAligned);
      break;
    case ControlKind::ColorSwatch: swatch(painter, rect, kSwatchColours.at(id)); break;
    case ControlKind::CheckBox: checkBox(painter, rect, kChecked.at(id)); break;
    case ControlKind::ComboBox: comboBox(painter, rect, id == 101 ? 151 : -1, "normal"); break;
    case ControlKind::DirectionPad: id == 100 ? pad(painter, rect, 0, 0) : pad(painter, rect, -0.3, -0.18); break;
    case ControlKind::IconButton: iconButton(painter, rect, spec.iconId, id != 32); break;
    case ControlKind::PushButton: textButton(painter, rect, id == 3 ? "OK" : "Cancel", id == 3); break;
    case ControlKind::LogoImage: painter.drawImage(rect.topLeft(), drawLogo()); break;
    // Other kinds draw nothing here, apart from id 34 with its zoom text. The dot preview's frame
    // and thumbnail come from memoryDots.
    default:
      if (id == 34) textButton(painter, rect, "100%", false);
      break;
  }
}

void titleBar(QPainter& painter, int width) {
  QLinearGradient bar(0, 0, 0, kTitleHeight);
  bar.setColorAt(0.0, QColor(0xfff7f8fa));
  bar.setColorAt(1.0, QColor(0xffe6e9ed));
  painter.fillRect(QRect(0, 0, width, kTitleHeight), bar);
  painter.fillRect(QRect(0, kTitleHeight - 1, width, 1), QColor(0xffb9c0c9));
  painter.setFont(arialBold(13));
  painter.setPen(QColor(0xff2a3039));
  painter.drawText(QRect(0, 0, width, kTitleHeight), Qt::AlignCenter, "Corvantix");
  painter.save();
  smooth(painter);
  painter.setPen(QPen(QColor(0xff4a525d), 1.6, Qt::SolidLine, Qt::RoundCap));
  const QPointF close(width - 20, kTitleHeight / 2.0);
  painter.drawLine(close + QPointF(-4.5, -4.5), close + QPointF(4.5, 4.5));
  painter.drawLine(close + QPointF(-4.5, 4.5), close + QPointF(4.5, -4.5));
  painter.restore();
}

}  // namespace

QImage drawDialogMockup(const QImage& previewPicture) {
  QImage client = drawFace();
  {
    // The block ends this painter before client is read as the source for the window.
    QPainter painter(&client);
    smooth(painter);
    preview(painter, previewPicture);
    memoryDots(painter, previewPicture);
    for (int id = 1; id < kControlIdCount; ++id) control(painter, id);
  }
  // The fill colour is the window's border. It stays visible in one column at the left and right
  // and one row at the bottom, hence 957 + 2 by 656 + 31, or 959 x 687. The title bar covers the
  // top row.
  QImage window = opaqueCanvas(client.width() + 2, client.height() + kTitleHeight + 1, 0xff9aa2ad);
  QPainter painter(&window);
  smooth(painter);
  painter.translate(1, 0);
  titleBar(painter, client.width());
  painter.drawImage(QPoint(0, kTitleHeight), client);
  return window;
}

}  // namespace corvantix::pictures
