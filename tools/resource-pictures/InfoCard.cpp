// Bitmap 145, the info box's quick-reference card, 666 x 428.
#include <QLinearGradient>
#include <QTextDocument>

#include "Painting.h"
#include "Palette.h"
#include "Pictures.h"

namespace corvantix::pictures {
namespace {

// These two colours are written out again in the HTML of sections(); keep both places the same.
constexpr QRgb kText = 0xff3a424d;
constexpr QRgb kName = 0xff1b212a;

struct Entry {
  const char* name;
  const char* text;
};

constexpr Entry kSections[] = {
    {"Sun", "radius, cold or hot colours, swirls, smear and grain of the disc; Style picks normal, flat or eclipse."},
    {"Flares", "the fan of light wedges: how many, how far, how wide, how streaky and how bright."},
    {"Spikes", "the rays: count, length, width, brightness, fade, rainbow split and detail."},
    {"Direction pads",
     "drag the blue dot to tilt the flares or the spikes; hold Ctrl to snap it back to the "
     "middle."},
    {"Halo", "the glow round the sun: its size and brightness."},
    {"Bow", "the rainbow ring: radius, width, brightness and smear; Flip turns its colours round."},
    {"Master brightness", "the whole sun at once."},
    {"Glue", "how the light is combined with your picture."},
    {"Colour swatches", "click one to choose the colour of its part."},
    {"Preview", "click to place the sun; when zoomed in, drag to look around."},
};

struct Button {
  int iconId;  // -1: the logo
  const char* name;
  const char* text;
};

// Listed row by row: even entries go in the left column and odd ones in the right, so inserting
// one moves all that follow to the other side.
constexpr Button kButtons[] = {
    {237, "Dice", "random settings"},       {242, "Undo", "undo the last change"},
    {225, "Reset", "the default settings"}, {186, "Seed", "new random texture"},
    {240, "Load", "open a settings file"},  {241, "Save", "save with a thumbnail"},
    {232, "Export", "a layered PSD file"},  {231, "Next glue", "the next glue mode"},
    {169, "Zoom", "out, 100 %, in"},        {235, "Info", "this card"},
    {236, "Presets", "a page of a folder"}, {-1, "Logo", "about Corvantix"},
};

struct DotLine {
  // A negative id means a line of text without a picture.
  int dotId;
  const char* text;
};

constexpr DotLine kDotLines[] = {
    {203, "Click an empty dot to store the current settings in it."},
    {215, "Click a full dot to bring its settings back."},
    {213, "Ctrl-click makes a dot temporary (square)."},
    {210, "Right-click a dot to empty it."},
    {208, "Orange marks the settings on screen."},
    {-1, "Point at a dot to see its picture in the square."},
};

// y is the text's baseline. It returns with the pen off and the accent brush set, so the caller
// must choose a pen before drawing text of its own.
void columnHeading(QPainter& painter, int x, int y, const char* text) {
  painter.setFont(arialBold(13));
  painter.setPen(QColor(kHeading));
  painter.drawText(QPointF(x + 8, y), text);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(kAccent));
  painter.drawRoundedRect(QRectF(x, y - 10, 3, 11), 1.5, 1.5);
}

void header(QPainter& painter) {
  QLinearGradient band(0, 0, 0, 54);
  band.setColorAt(0.0, QColor(0xfff6f7f9));
  band.setColorAt(1.0, QColor(0xffeceff3));
  painter.fillRect(QRect(0, 0, 666, 54), band);
  painter.fillRect(QRect(0, 54, 666, 1), QColor(0xffd3d8df));
  painter.drawImage(QPoint(20, 11), drawLogo().copy(1, 1, 31, 31));
  painter.setFont(arialBold(20));
  painter.setPen(QColor(kName));
  painter.drawText(QPointF(62, 34), "Corvantix quick reference");
  painter.setFont(arial(12));
  painter.setPen(QColor(0xff6b7480));
  painter.drawText(QRect(380, 18, 266, 20), Qt::AlignRight | Qt::AlignVCenter,
                   "Rest the pointer on any control for a tip.");
}

void sections(QPainter& painter) {
  columnHeading(painter, 22, 82, "The controls");
  // The loop moves the origin down entry by entry; without the matching restore, the dots and
  // buttons drawn later would be shifted by the height of this whole column.
  painter.save();
  painter.translate(26, 92);
  for (const Entry& entry : kSections) {
    QTextDocument paragraph;
    // A text document has a margin by default, which would indent the paragraphs and add to the
    // measured height.
    paragraph.setDocumentMargin(0);
    paragraph.setDefaultFont(arial(12));
    // Wraps the text at 26 + 300 = 326, clear of the dividing line at 338.
    paragraph.setTextWidth(300);
    // The texts go in as HTML, so a < or & in the table must be written as an entity. Passing both
    // strings in one arg() call fills both places at once, so a %2 within a name would not be
    // replaced.
    paragraph.setHtml(QStringLiteral("<span style=\"color:#1b212a\"><b>%1</b></span> "
                                     "<span style=\"color:#3a424d\">%2</span>")
                          .arg(entry.name, entry.text));
    paragraph.drawContents(&painter);
    // Moves on by the height the wrapped text really takes, plus a gap of 9, so a longer entry
    // pushes the later ones down.
    painter.translate(0, paragraph.size().height() + 9);
  }
  painter.restore();
}

void memoryDots(QPainter& painter) {
  columnHeading(painter, 352, 82, "Memory dots");
  int y = 96;
  for (const DotLine& line : kDotLines) {
    // The text starts at 380 in either case, so the line without a picture stays aligned with the
    // others.
    if (line.dotId >= 0)
      painter.drawImage(QRect(360, y + 1, 12, 12),
                        drawMemoryDot(line.dotId).scaled(12, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.setFont(arial(12));
    painter.setPen(QColor(kText));
    painter.drawText(QPointF(380, y + 11), line.text);
    y += 18;
  }
}

void buttons(QPainter& painter) {
  columnHeading(painter, 352, 234, "Buttons");
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const Button& button = kButtons[i];
    // Columns are 148 apart and rows 29. Entry 7 is in the right column of row 3, at 360 + 148 =
    // 508 and 244 + 87 = 331. The twelfth starts at 389, so there is no room for a seventh row on
    // a card 428 high.
    const int x = 360 + static_cast<int>(i % 2) * 148, y = 244 + static_cast<int>(i / 2) * 29;
    const QRectF square(x, y + 2, 24, 24);
    // The logo fills the 24-pixel cell, while an icon gets the cell grown by 4 on each side. That
    // makes 32 pixels, the design size of these icons, so they are drawn unscaled with their outer
    // margin spilling over the cell.
    if (button.iconId < 0)
      painter.drawImage(square, drawLogo().copy(1, 1, 31, 31));
    else
      paintIconGlyph(painter, button.iconId, square.adjusted(-4, -4, 4, 4));
    painter.setFont(arialBold(12));
    painter.setPen(QColor(kName));
    painter.drawText(QPointF(x + 30, y + 12), button.name);
    painter.setFont(arial(11));
    painter.setPen(QColor(kText));
    painter.drawText(QPointF(x + 30, y + 25), button.text);
  }
}

}  // namespace

QImage drawInfoCard() {
  QImage image = opaqueCanvas(666, 428, 0xffffffff);
  QPainter painter(&image);
  // Set once for the whole card; the parts below choose fonts and pens themselves, so none depends
  // on what the one before left behind.
  smooth(painter);
  header(painter);
  sections(painter);
  painter.fillRect(QRect(338, 70, 1, 340), QColor(0xffe1e5ea));
  memoryDots(painter);
  buttons(painter);
  return image;
}

}  // namespace corvantix::pictures
