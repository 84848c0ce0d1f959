// Where the face's decorations go, beside the controls the table places.
#pragma once

#include <QPointF>
#include <QRect>
#include <QString>
#include <vector>

namespace corvantix::pictures {

inline const QRect kCards[] = {
    QRect(5, 6, 382, 588),      // the sections of the left column
    QRect(562, 446, 389, 148),  // bow and master brightness
};

struct Separator {
  int left, right, y;
};
// Between the sections of the left column, and between the bow and master brightness.
inline constexpr Separator kSeparators[] = {
    {12, 380, 184}, {12, 380, 321}, {12, 380, 492}, {12, 380, 555}, {570, 944, 562},
};

inline const QRect kPreviewBezel(413, 0, 536, 383);
inline const QRect kZoomGroupWell(640, 385, 82, 25);  // round the buttons 33, 34 and 32
inline const QRect kBottomBarRect(0, 598, 957, 58);
// Centred on the status line's text, which the dialog places 2 pixels above the middle of its rectangle.
inline const QRect kStatusStrip(420, 417, 524, 21);

bool isInZoomGroup(int id);

struct SectionHeading {
  QString text;
  int x, baseline;
};
// Each section's name beside its first row, on the baseline of that row's label.
std::vector<SectionHeading> sectionHeadings();

// The centre of each memory dot's 8 x 8 picture, drawn two pixels below its placeholder's top.
std::vector<QPointF> memoryDotCentres();

}  // namespace corvantix::pictures
