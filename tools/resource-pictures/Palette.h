// The colours of the dialog's face, shared by every picture that sits on it, so that a bitmap
// blitted onto the face meets the face's own colour at its edges.
#pragma once

#include <QRgb>

namespace corvantix::pictures {

constexpr QRgb kFace = 0xffe3e6ea;   // the window's ground
constexpr QRgb kPanel = 0xffeef0f3;  // the cards the controls sit on
constexpr QRgb kPanelBorder = 0xffc3c8cf;
constexpr QRgb kPanelHighlight = 0xfffbfcfd;
constexpr QRgb kWellFill = 0xffd8dce2;    // a recess
constexpr QRgb kWellShadow = 0xff9fa6b0;  // its top and left edges
constexpr QRgb kWellLight = 0xffffffff;   // its bottom and right edges
constexpr QRgb kEtchDark = 0xffc9cdd4;    // separator lines
constexpr QRgb kEtchLight = 0xfffafbfc;
constexpr QRgb kHeading = 0xff22272e;
constexpr QRgb kAccent = 0xffe8841a;     // the sun's orange
constexpr QRgb kBottomBar = 0xffd9dde3;  // the command bar along the bottom
constexpr QRgb kGroove = 0xffd3d8df;     // the memory-dot ring, and the dot images' ground
constexpr QRgb kStatusFill = 0xfff7f8fa;
constexpr QRgb kInk = 0xff2f3640;  // neutral glyphs of icons

}  // namespace corvantix::pictures
