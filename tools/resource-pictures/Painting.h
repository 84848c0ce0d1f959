// Drawing helpers the picture makers share: canvases, crisp edges, fonts, PNG output.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include "dialog/ControlSpec.h"

namespace corvantix::pictures {

// An opaque canvas filled with one colour, and a transparent one for icons and cursors.
QImage opaqueCanvas(int width, int height, QRgb fill);
QImage transparentCanvas(int width, int height);

// A painter with antialiasing on, as every drawing but the crisp edges wants.
void smooth(QPainter& painter);

QRect toQRect(const dialog::ClientRect& rect);
QRect grown(const QRect& rect, int by);

// One-pixel edges on a rectangle's sides, as lines without antialiasing.
void edges(QPainter& painter, const QRect& rect, QRgb topLeft, QRgb bottomRight);
// A recess: filled, shadowed at the top and left, lit at the bottom and right.
void well(QPainter& painter, const QRect& rect, QRgb fill = 0);

QColor mix(QRgb a, QRgb b, double t);  // a at 0, b at 1

bool loadFonts();
QFont arial(int pixelSize);
QFont arialBold(int pixelSize);

// Writes the image as PNG (RGB when it has no alpha channel); false on failure.
bool savePng(const QImage& image, const QString& path);

}  // namespace corvantix::pictures
