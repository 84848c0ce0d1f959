// What the core asks of the toolkit adapter (platform/ui/qt). The core holds the state; the
// adapter mirrors it in real windows and reports input through Input.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/DialogRecords.h"

namespace corvantix::ui::native {

// Reaches the display and makes the toolkit ready; false, with nothing printed, when none answers.
bool open();

void createWindow(Dialog& dialog);
void destroyWindow(Dialog& dialog);
void showWindow(Dialog& dialog, bool visible);
void setWindowEnabled(Dialog& dialog, bool enabled);
// Screen pixels; the window manager's frame is included as far as it is known.
Rect windowRect(const Dialog& dialog);
Point clientOrigin(const Dialog& dialog);
void moveWindow(Dialog& dialog, Point windowTopLeft);
void resizeClient(Dialog& dialog);  // to the dialog's client size
void raiseWindow(Dialog& dialog);
// Paints the window now rather than from the event loop.
void repaintWindow(Dialog& dialog);

// Brings a control's widget in line with its record; every control but a static has one (an
// owner-drawn button's is transparent over the face).
void syncControl(Dialog& dialog, Control& control);
// The face changed inside rect (client pixels): show it again.
void refreshFace(Dialog& dialog, const Rect& rect);
// The id of the focused control, -1 for none.
int32_t focusedControl(const Dialog& dialog);
// An owner-drawn button's kItemSelected (held down) and kItemFocused.
uint32_t itemState(const Dialog& dialog, const Control& control);

// Runs the toolkit's events until quitLoop for this dialog.
void runLoop(Dialog& dialog);
void quitLoop(Dialog& dialog);
// Asks for one call of processPostedMessages from the event loop, soon.
void schedulePosted();
// Asks for processDueTimers after delayMs of real time; -1 for never.
void scheduleWake(int64_t delayMs);

void setCapture(Dialog* dialog);
void applyCursor(const CursorState& cursor);
void showTooltip(std::string_view text, Point screenPoint);
void hideTooltip();

ScreenMetrics screenMetrics();

// "Arial" at 11 pixels. Coverage is one byte per pixel, width * height.
struct TextRaster {
  int32_t left = 0;  // where the raster starts, from the text's start (glyphs may overhang)
  int32_t width = 0, height = 0;
  std::vector<uint8_t> coverage;
};
TextExtent measureText(std::string_view utf8);
TextRaster rasterizeText(std::string_view utf8);

std::optional<std::string> runFileDialog(const FileDialogRequest& request, Dialog* childArea);
std::optional<Rgb> runColourDialog(Rgb initial, std::array<Rgb, 16>& customColours);
void cancelCommonDialogs();

}  // namespace corvantix::ui::native
