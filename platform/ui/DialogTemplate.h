#pragma once

#include <cstdint>
#include <span>

namespace corvantix::ui {

// A dialog described as data, as a resource compiler would leave it: the window layer builds
// windows from it and nothing else.

enum class ControlClass : uint8_t { button, staticText, edit, comboBox, comboBoxEx };

// Style bits of a control or a dialog, named after what they do rather than after any toolkit.
enum ControlStyle : uint32_t {
  kStyleVisible = 1u << 0,
  kStyleDisabled = 1u << 1,
  kStyleSunkenEdge = 1u << 2,     // a 1-pixel border outside the client area
  kStyleDefaultButton = 1u << 3,  // pressed by Enter
  kStyleAutoCheckBox = 1u << 4,
  kStyleOwnerDraw = 1u << 5,   // the dialog draws the button on a draw-item message
  kStyleIconButton = 1u << 6,  // shows an icon instead of its caption
  kStyleBorder = 1u << 7,
  kStyleAutoHScroll = 1u << 8,
  kStyleDropDownList = 1u << 9,
  kStyleBitmap = 1u << 10,  // a static showing the bitmap named by `imageId`
  kStyleCentreText = 1u << 11,
  kStyleRightText = 1u << 12,
  kStyleTabStop = 1u << 13,
  // Dialog styles.
  kStyleCaption = 1u << 16,
  kStyleModalFrame = 1u << 17,
  kStyleStaticEdge = 1u << 18,
  kStyleChild = 1u << 19,  // a child template placed inside another dialog (the open dialog's extra area)
};

// Rectangles in dialog units: x converts to pixels as x * 6 / 4, y as y * 13 / 8.
struct DialogUnitsRect {
  int16_t x, y, width, height;
};

struct ControlTemplate {
  ControlClass controlClass;
  int16_t id;  // -1 for statics that are never addressed
  const char* caption;
  uint32_t style;
  DialogUnitsRect rect;
  int32_t imageId = -1;  // the bitmap of a kStyleBitmap static
};

struct DialogTemplate {
  const char* name;  // the resource name, such as "DISSOLVESANSPARAM"
  const char* caption;
  uint32_t style;
  DialogUnitsRect rect;
  // Where a dialog's client size in pixels is fixed (the main dialog's 957 x 656), it wins over
  // the converted rectangle; 0 means "from the rectangle".
  int16_t clientWidth = 0, clientHeight = 0;
  std::span<const ControlTemplate> controls;
};

inline int32_t dialogUnitsToPixelsX(int32_t x) { return x * 6 / 4; }
inline int32_t dialogUnitsToPixelsY(int32_t y) { return y * 13 / 8; }

}  // namespace corvantix::ui
