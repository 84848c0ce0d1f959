// The window layer's adapter for the browser: each dialog is a canvas on the page showing the
// face, with HTML controls over it at the control table's rectangles. The plug-in runs on a
// worker, so its modal loops wait where they are for the page's input (see WebBridge.h).
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/JsonText.h"
#include "platform/ui/CoreInternals.h"
#include "platform/ui/Input.h"
#include "platform/ui/NativeModule.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/web/WebBridge.h"

namespace corvantix::ui::web {

namespace {

// The caption bar the page draws above a dialog's face.
constexpr int32_t kCaptionHeight = 24;
// Room on both sides of a text's raster for glyph edges that reach past the measured width.
constexpr int32_t kTextOverhang = 2;

// The page's counterpart of one dialog. The windows map owns it, while dialog.native and the
// native field of its non-static controls point at it, so those must be cleared when it is erased.
struct WebWindow {
  int32_t number = 0;
  Dialog* dialog = nullptr;
  Point topLeft;  // of the frame, caption included
  // Ends this window's runLoop at its next check. It is kept per window, so that quitting an inner
  // modal loop leaves the outer one running.
  bool quit = false;
  int32_t focused = -1;
  int32_t pressed = -1;  // the owner-drawn button held down
  // The part of the face changed but not yet posted, in face pixels; empty when the page is up to
  // date.
  Rect dirty{};
  // The pixel address last posted for a control, by its id. syncControl compares addresses to
  // avoid sending a picture again with each text or state change.
  std::map<int32_t, const uint8_t*> sentPictures;
};

std::map<int32_t, std::unique_ptr<WebWindow>> windows;
// Counts up and is never reused, so a late input for a destroyed window can't reach a newer one.
// It starts at 1, which leaves 0 to mean no window, as in a default Input or in runFileDialog's
// area.
int32_t nextNumber = 1;
bool postedPending = false;
// The single wake-up slot: a later scheduleWake replaces an earlier one.
double wakeAt = -1;  // emscripten_get_now() milliseconds; -1 for none
bool colourCancelled = false;
bool fileCancelled = false;
// Files the plug-in was given to write: offered to the page, by file name, once they are there;
// forgotten when the last dialog closes.
std::vector<std::pair<std::string, std::string>> pendingDownloads;
constexpr const char* kDownloadFolder = "/home/web_user/Downloads";

WebWindow* windowOf(const Dialog& dialog) { return static_cast<WebWindow*>(dialog.native); }

// A child area gets no caption even if its template asks for one.
bool captioned(const Dialog& dialog) { return !dialog.child && (dialog.dialogTemplate->style & kStyleCaption); }

int32_t frameTop(const Dialog& dialog) { return captioned(dialog) ? kCaptionHeight : 0; }

// The names the page knows the controls by. Owner-draw is tested before the check box style, so a
// button with both bits counts as "owner".
const char* className(const Control& control) {
  switch (control.controlClass) {
    case ControlClass::button:
      if (control.style & kStyleOwnerDraw) return "owner";
      if (control.style & kStyleAutoCheckBox) return "check";
      return "button";
    case ControlClass::edit: return "edit";
    case ControlClass::comboBox:
    case ControlClass::comboBoxEx: return "combo";
    case ControlClass::staticText: return "static";
  }
  return "static";
}

// Posts the changed part of the face and marks the window up to date. The dirty area is first cut
// to the client area, since the source address is computed from it and must stay inside the face.
// With a client width of 200, an area starting at left 10, top 3 begins at byte (3 * 200 + 10) * 4
// = 2440, and the stride is 800.
void flushFace(WebWindow& window) {
  if (isEmpty(window.dirty)) return;
  const Dialog& dialog = *window.dialog;
  const Rect area = intersection(window.dirty, {0, 0, dialog.clientWidth, dialog.clientHeight});
  window.dirty = {};
  if (isEmpty(area) || dialog.face.empty()) return;
  postFace(window.number, area.left, area.top, width(area), height(area),
           dialog.face.data() + (std::size_t(area.top) * std::size_t(dialog.clientWidth) + std::size_t(area.left)) * 4,
           dialog.clientWidth * 4);
}

void flushFaces() {
  for (auto& [number, window] : windows) flushFace(*window);
}

// Null for a number whose window is gone, which runLoop and dispatch both rely on.
WebWindow* windowNumbered(int32_t number) {
  const auto found = windows.find(number);
  return found == windows.end() ? nullptr : found->second.get();
}

MessageKind mouseKind(int32_t value) {
  switch (value) {
    case 1: return MessageKind::leftButtonDown;
    case 2: return MessageKind::leftButtonUp;
    case 3: return MessageKind::rightButtonDown;
    case 4: return MessageKind::rightButtonUp;
    default: return MessageKind::mouseMove;
  }
}

// An id without a control, such as one that isn't in this dialog, draws nothing.
void redrawOwner(Dialog& dialog, int32_t id) {
  if (const Control* control = findControl(dialog, id)) drawOwnerItem(dialog, id, native::itemState(dialog, *control));
}

// Hands one input to the layer. It also takes the empty input that turn returns after messages or
// timers: its window is 0, which is never in the map, so nothing happens.
void dispatch(const Input& input) {
  WebWindow* window = windowNumbered(input.window);
  // Ctrl belongs to no particular window, so it is handled before the window is looked up.
  if (input.kind == InputKind::ctrl) {
    ctrlChanged(input.value != 0);
    return;
  }
  // The page may have sent the input before it heard that the window was closed, so a missing or
  // no longer live dialog drops it.
  if (!window || !window->dialog || !isLive(window->dialog)) return;
  Dialog& dialog = *window->dialog;
  switch (input.kind) {
    case InputKind::mouse: mouseInput(dialog, mouseKind(input.value), {input.x, input.y}, input.flags & 1); break;
    case InputKind::click: buttonClicked(dialog, input.id); break;
    case InputKind::check: checkClicked(dialog, input.id, input.value != 0); break;
    case InputKind::edit: editTyped(dialog, input.id, input.text); break;
    case InputKind::combo: comboPicked(dialog, input.id, input.value); break;
    case InputKind::enter: enterPressed(dialog); break;
    case InputKind::escape: escapePressed(dialog); break;
    case InputKind::close: closeRequested(dialog); break;
    case InputKind::focus: {
      const int32_t before = window->focused;
      // The new focus is stored before the redraws, because itemState reads it: the control losing
      // the focus must be drawn without it and the one gaining it with it.
      window->focused = input.id;
      if (before >= 0) redrawOwner(dialog, before);
      if (input.id >= 0) redrawOwner(dialog, input.id);
      break;
    }
    case InputKind::overControl:
      pointerOverControl(dialog, input.id, input.value ? MessageKind::leftButtonDown : MessageKind::mouseMove,
                         {input.x, input.y});
      break;
    // The page has already moved the frame, so the place is only noted here and no move is posted
    // back.
    case InputKind::moved: window->topLeft = {input.x, input.y}; break;
    case InputKind::leftControl: pointerLeftControl(dialog, input.id); break;
    case InputKind::ownerPressed:
      // Stored before the redraw for the same reason as the focus; a release sets it to -1.
      window->pressed = input.value ? input.id : -1;
      redrawOwner(dialog, input.id);
      break;
    case InputKind::leftFace: {
      Message message;
      message.kind = MessageKind::nonClientMouseMove;
      message.point = {input.x, input.y};
      sendMessage(dialog, message);
      break;
    }
    default: break;
  }
}

// One turn of a loop: posted messages, else due timers, else the page's next input, which it
// returns for the loop to handle.
Input turn() {
  // Changes drawn since the last turn go out before any waiting, so the page doesn't show an old
  // face while the worker sleeps.
  flushFaces();
  // A file is put into place whole once written (a PSD export writes behind a progress window).
  std::erase_if(pendingDownloads, [](const auto& file) { return offerDownload(file.first, file.second); });
  if (postedPending) {
    // Cleared before the messages run, so that a schedulePosted call made by one of them survives
    // and brings another turn.
    postedPending = false;
    processPostedMessages();
    return {};
  }
  const double now = emscripten_get_now();
  if (wakeAt >= 0 && now >= wakeAt) {
    // Also cleared first, so a timer handler can schedule the next wake without it being wiped
    // out. Returning an empty input lets the loop check its end condition before it waits.
    wakeAt = -1;
    processDueTimers();
    return {};
  }
  // Waits no longer than the next wake: with wakeAt 5000 and now 4800, at most 200 ms. Without one
  // it gives up after a second, so an idle loop still comes round to look at the pending
  // downloads.
  return takeInput(wakeAt >= 0 ? std::max(0.0, wakeAt - now) : 1000.0);
}

// The complete state of a control, not just what changed, so the same message serves for making it
// and for each later update. Text goes through jsonText for quoting; the class name is one of
// className's fixed words and needs none.
std::string controlJson(const WebWindow& window, const Control& control, const Rect& rect) {
  std::string json =
      "{\"type\":\"control\",\"window\":" + std::to_string(window.number) + ",\"id\":" + std::to_string(control.id) +
      ",\"class\":\"" + className(control) + "\"" + ",\"x\":" + std::to_string(rect.left) +
      ",\"y\":" + std::to_string(rect.top) + ",\"width\":" + std::to_string(width(rect)) +
      ",\"height\":" + std::to_string(height(rect)) + ",\"text\":" + jsonText(control.text) +
      ",\"visible\":" + (control.visible ? "true" : "false") + ",\"enabled\":" + (control.enabled ? "true" : "false") +
      ",\"checked\":" + (control.checked ? "true" : "false") + ",\"border\":" + std::to_string(borderWidth(control)) +
      ",\"default\":" + ((control.style & kStyleDefaultButton) ? "true" : "false") +
      ",\"tabStop\":" + ((control.style & kStyleTabStop) ? "true" : "false") +
      ",\"tooltip\":" + (control.hasTooltip ? "true" : "false") +
      ",\"icon\":" + (control.picture.rgba ? "true" : "false") +
      ",\"selection\":" + std::to_string(control.comboSelection) + ",\"items\":[";
  // The comma goes before each item but the first, so an empty list stays "[]".
  for (std::size_t i = 0; i < control.comboItems.size(); ++i)
    json += (i ? "," : "") + jsonText(control.comboItems[i].text);
  return json + "]}";
}

}  // namespace

// The adapter can be used only if the page supplied the input queue, since without it takeInput
// would return at once and never deliver anything.
bool open() { return pageAttached(); }

void syncControl(Dialog& dialog, Control& control);

// Announces the window to the page, then its controls. The create message must come first, as the
// control messages refer to its number. Static texts are left without a native pointer, which
// makes syncControl pass over them.
void createWindow(Dialog& dialog) {
  auto window = std::make_unique<WebWindow>();
  window->number = nextNumber++;
  window->dialog = &dialog;
  dialog.native = window.get();
  const std::string caption = dialog.dialogTemplate->caption ? dialog.dialogTemplate->caption : "";
  postToPage("{\"type\":\"create\",\"window\":" + std::to_string(window->number) +
             ",\"width\":" + std::to_string(dialog.clientWidth) + ",\"height\":" + std::to_string(dialog.clientHeight) +
             ",\"caption\":" + jsonText(caption) + ",\"captioned\":" + (captioned(dialog) ? "true" : "false") +
             ",\"child\":" + (dialog.child ? "true" : "false") + "}");
  // The reference stays good after the move, because moving the unique_ptr doesn't move the
  // WebWindow it owns.
  WebWindow& made = *window;
  windows[made.number] = std::move(window);
  for (Control& control : dialog.controls)
    if (control.controlClass != ControlClass::staticText) {
      control.native = &made;
      syncControl(dialog, control);
    }
}

// Frees the WebWindow and then clears the pointers to it, so later calls for this dialog find no
// window and do nothing. A loop running for it ends too, when its number is no longer found.
void destroyWindow(Dialog& dialog) {
  if (WebWindow* window = windowOf(dialog)) {
    postToPage("{\"type\":\"destroy\",\"window\":" + std::to_string(window->number) + "}");
    windows.erase(window->number);
  }
  if (windows.empty()) {
    // A last try for files that have been written since the previous turn, as no further turn may
    // come to offer them.
    std::erase_if(pendingDownloads, [](const auto& file) { return offerDownload(file.first, file.second); });
    pendingDownloads.clear();
  }
  dialog.native = nullptr;
  for (Control& control : dialog.controls) control.native = nullptr;
}

void showWindow(Dialog& dialog, bool visible) {
  if (WebWindow* window = windowOf(dialog))
    postToPage("{\"type\":\"show\",\"window\":" + std::to_string(window->number) +
               ",\"visible\":" + (visible ? "true" : "false") + "}");
}

void setWindowEnabled(Dialog& dialog, bool enabled) {
  if (WebWindow* window = windowOf(dialog))
    postToPage("{\"type\":\"enable\",\"window\":" + std::to_string(window->number) +
               ",\"enabled\":" + (enabled ? "true" : "false") + "}");
}

// The frame on the page, caption included: a captioned dialog at (100, 50) with a 300 by 200
// client area gives left 100, top 50, right 400, bottom 50 + 24 + 200 = 274.
Rect windowRect(const Dialog& dialog) {
  const WebWindow* window = windowOf(dialog);
  if (!window) return {};
  return {window->topLeft.x, window->topLeft.y, window->topLeft.x + dialog.clientWidth,
          window->topLeft.y + frameTop(dialog) + dialog.clientHeight};
}

// Where the face begins, below the caption; for the same dialog (100, 74).
Point clientOrigin(const Dialog& dialog) {
  const WebWindow* window = windowOf(dialog);
  return window ? Point{window->topLeft.x, window->topLeft.y + frameTop(dialog)} : Point{};
}

void moveWindow(Dialog& dialog, Point windowTopLeft) {
  WebWindow* window = windowOf(dialog);
  // A child area has no place of its own to move to: it is shown within the page's file window.
  if (!window || dialog.child) return;
  window->topLeft = windowTopLeft;
  postToPage("{\"type\":\"move\",\"window\":" + std::to_string(window->number) +
             ",\"x\":" + std::to_string(windowTopLeft.x) + ",\"y\":" + std::to_string(windowTopLeft.y) + "}");
}

void resizeClient(Dialog& dialog) {
  if (WebWindow* window = windowOf(dialog))
    postToPage("{\"type\":\"resize\",\"window\":" + std::to_string(window->number) + ",\"width\":" +
               std::to_string(dialog.clientWidth) + ",\"height\":" + std::to_string(dialog.clientHeight) + "}");
}

void raiseWindow(Dialog&) {}

// Posts the changes now instead of at the next turn, for code that draws while no loop is turning.
void repaintWindow(Dialog& dialog) {
  if (WebWindow* window = windowOf(dialog)) flushFace(*window);
}

// Sends the control's present state, and its picture when the pixel address differs from the last
// one sent. It returns early for controls without a native pointer, which are static texts and
// those of a dialog whose window isn't there.
void syncControl(Dialog& dialog, Control& control) {
  WebWindow* window = windowOf(dialog);
  if (!window || !control.native) return;
  postToPage(controlJson(*window, control, controlWindowRect(dialog, control.id)));
  const uint8_t*& sent = window->sentPictures[control.id];
  if (control.picture.rgba && sent != control.picture.rgba)
    postPicture(window->number, control.id, control.picture.width, control.picture.height, control.picture.rgba);
  // Also stored when null, so a picture that is removed and later put back is posted again.
  sent = control.picture.rgba;
}

// Only notes the area; flushFace posts it. Several changes between two turns grow one rectangle
// that covers them all, so they cost one message.
void refreshFace(Dialog& dialog, const Rect& rect) {
  WebWindow* window = windowOf(dialog);
  if (!window || isEmpty(rect)) return;
  window->dirty = isEmpty(window->dirty) ? rect : unionOf(window->dirty, rect);
}

int32_t focusedControl(const Dialog& dialog) {
  const WebWindow* window = windowOf(dialog);
  return window ? window->focused : -1;
}

// The flags an owner-drawn button is painted with, taken from what the page last reported; both
// can be set together.
uint32_t itemState(const Dialog& dialog, const Control& control) {
  const WebWindow* window = windowOf(dialog);
  if (!window) return 0;
  return (window->pressed == control.id ? kItemSelected : 0u) | (window->focused == control.id ? kItemFocused : 0u);
}

// The modal loop: runs turns until quitLoop is called for the dialog or its window is destroyed.
// Loops can nest, since a handler called from dispatch may open another dialog and run its loop.
void runLoop(Dialog& dialog) {
  WebWindow* window = windowOf(dialog);
  if (!window) return;
  const int32_t number = window->number;
  window->quit = false;
  // Looked up by number on each pass, because dispatching an input or running a timer may destroy
  // the window and leave the pointer dangling.
  while (WebWindow* current = windowNumbered(number)) {
    if (current->quit) break;
    dispatch(turn());
  }
  // The last handler may have drawn on other windows, and the caller may be busy for a while
  // before another turn.
  flushFaces();
}

void quitLoop(Dialog& dialog) {
  if (WebWindow* window = windowOf(dialog)) window->quit = true;
}

// Only raises a flag; the messages run at the next turn, not inside this call.
void schedulePosted() { postedPending = true; }

// A negative delay cancels the wake; a delay of 0 makes it due at the next turn.
void scheduleWake(int64_t delayMs) { wakeAt = delayMs < 0 ? -1 : emscripten_get_now() + double(delayMs); }

void setCapture(Dialog*) {}  // the page captures the pointer on every press over a face

void applyCursor(const CursorState& cursor) {
  postToPage(std::string("{\"type\":\"cursor\",\"shape\":\"") +
             (cursor.shape == CursorShape::wait      ? "wait"
              : cursor.shape == CursorShape::picture ? "crosshair"
                                                     : "default") +
             "\"}");
}

void showTooltip(std::string_view text, Point screenPoint) {
  postToPage("{\"type\":\"tooltip\",\"text\":" + jsonText(std::string(text)) +
             ",\"x\":" + std::to_string(screenPoint.x) + ",\"y\":" + std::to_string(screenPoint.y) + "}");
}

void hideTooltip() { postToPage("{\"type\":\"tooltip\",\"text\":null}"); }

ScreenMetrics screenMetrics() {
  ScreenMetrics metrics;
  pageSize(metrics.width, metrics.height);
  metrics.captionButtonWidth = kCaptionHeight;
  return metrics;
}

// The view is copied into a string because the bridge needs a terminating zero, which a view
// doesn't promise.
TextExtent measureText(std::string_view utf8) {
  TextExtent extent;
  web::measureText(std::string(utf8), extent.width, extent.height);
  return extent;
}

native::TextRaster rasterizeText(std::string_view utf8) {
  native::TextRaster raster;
  if (utf8.empty()) return raster;
  // The raster starts left of the text's origin by the overhang, so drawing it at this offset puts
  // the text itself at the origin. A text 30 pixels wide gives a raster of 34.
  raster.left = -kTextOverhang;
  raster.coverage = web::rasterizeText(std::string(utf8), kTextOverhang, raster.width, raster.height);
  return raster;
}

// The page's small file window: a file picker to open, beside the open dialog's extra area (a
// settings file's thumbnail, shown as the picker's choice changes); a name to save under, which
// becomes a download.
std::optional<std::string> runFileDialog(const FileDialogRequest& request, Dialog* childArea) {
  // Reset on entry, so a cancel that came while no file dialog was open doesn't end this one at
  // once.
  fileCancelled = false;
  const bool saving = request.kind == FileDialogKind::save;
  std::string name = request.defaultFileName;
  // Keeps what follows the last slash: "work/shots/a.png" is offered as "a.png".
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  int32_t area = 0, areaLeft = 0;
  if (childArea && !saving) {
    createWindow(*childArea);
    area = windowOf(*childArea)->number;
    // The extra area is shown from the right edge of the placeholder control on, held between 0
    // and the area's width; without a placeholder all of it is shown.
    if (const Control* placeholder = findControl(*childArea, kFileDialogControlsId))
      areaLeft = std::clamp(placeholder->windowRect.right, 0, childArea->clientWidth);
  }
  postToPage(std::string("{\"type\":\"file\",\"kind\":\"") + (saving ? "save" : "open") +
             "\",\"title\":" + jsonText(request.title) + ",\"name\":" + jsonText(name) +
             ",\"extension\":" + jsonText(request.defaultExtension) + ",\"area\":" + std::to_string(area) +
             ",\"areaLeft\":" + std::to_string(areaLeft) + "}");
  // Called after the file message, when the page has been told both of the area and of the file
  // window it belongs to.
  if (area) childAreaCreated(*childArea);
  // Runs its own turns, so timers and posted messages go on. Inputs other than Ctrl and the file
  // window's own are dropped, which keeps the dialogs beneath from reacting until a choice is made
  // or cancelCommonDialogs is called.
  while (!fileCancelled) {
    const Input input = turn();
    if (input.kind == InputKind::ctrl) dispatch(input);
    if (input.kind == InputKind::fileSelected && area) fileSelectionChanged(*childArea, input.text);
    if (input.kind != InputKind::file) continue;
    if (input.text.empty()) return std::nullopt;
    if (!saving) return input.text;
    std::string chosen = input.text;
    // Leaves a plain file name, so the path stays in the download folder: "a/b" becomes "a_b". The
    // default extension is added only if there is no dot at all, so "shot" with "png" becomes
    // "shot.png" and "shot.v2" stays as it is.
    for (char& c : chosen)
      if (c == '/' || c == '\\') c = '_';
    if (!request.defaultExtension.empty() && chosen.find('.') == std::string::npos)
      chosen += "." + request.defaultExtension;
    ::mkdir(kDownloadFolder, 0700);
    const std::string path = std::string(kDownloadFolder) + "/" + chosen;
    // The caller has yet to write the file. It is listed now, and turn offers it to the page once
    // it can be read.
    pendingDownloads.emplace_back(path, chosen);
    return path;
  }
  // Reached only through cancelCommonDialogs, when the page still shows its file window and must
  // be told to close it.
  postToPage("{\"type\":\"file\",\"kind\":null}");
  return std::nullopt;
}

// The page's colour chooser (an <input type=color>); the dialogs under it wait, their timers
// and posted messages still run.
std::optional<Rgb> runColourDialog(Rgb initial, std::array<Rgb, 16>&) {
  colourCancelled = false;
  postToPage("{\"type\":\"colour\",\"rgb\":" + std::to_string(initial) + "}");
  while (!colourCancelled) {
    const Input input = turn();
    if (input.kind == InputKind::colour) {
      // The page reports a cancel as -1; black is 0 and counts as a choice.
      if (input.value < 0) return std::nullopt;
      return Rgb(input.value);
    }
    if (input.kind == InputKind::ctrl) dispatch(input);
  }
  postToPage("{\"type\":\"colour\",\"rgb\":null}");
  return std::nullopt;
}

// Sets flags that the two dialog loops check after each turn, so it can be called from a timer or
// message handler running inside them. Whichever dialog is open closes; the other flag is reset
// when its dialog next starts.
void cancelCommonDialogs() {
  colourCancelled = true;
  fileCancelled = true;
}

}  // namespace corvantix::ui::web

namespace {

// The entries are matched to the members of NativeEntries by position, so their order must follow
// that struct's.
constexpr corvantix::ui::NativeEntries kWebEntries{
    corvantix::ui::web::open,
    corvantix::ui::web::createWindow,
    corvantix::ui::web::destroyWindow,
    corvantix::ui::web::showWindow,
    corvantix::ui::web::setWindowEnabled,
    corvantix::ui::web::windowRect,
    corvantix::ui::web::clientOrigin,
    corvantix::ui::web::moveWindow,
    corvantix::ui::web::resizeClient,
    corvantix::ui::web::raiseWindow,
    corvantix::ui::web::repaintWindow,
    corvantix::ui::web::syncControl,
    corvantix::ui::web::refreshFace,
    corvantix::ui::web::focusedControl,
    corvantix::ui::web::itemState,
    corvantix::ui::web::runLoop,
    corvantix::ui::web::quitLoop,
    corvantix::ui::web::schedulePosted,
    corvantix::ui::web::scheduleWake,
    corvantix::ui::web::setCapture,
    corvantix::ui::web::applyCursor,
    corvantix::ui::web::showTooltip,
    corvantix::ui::web::hideTooltip,
    corvantix::ui::web::screenMetrics,
    corvantix::ui::web::measureText,
    corvantix::ui::web::rasterizeText,
    corvantix::ui::web::runFileDialog,
    corvantix::ui::web::runColourDialog,
    corvantix::ui::web::cancelCommonDialogs,
};

}  // namespace

// The browser build links its adapter in: the layer takes this table in place of a module's.
extern "C" const corvantix::ui::NativeEntries* corvantixUiWebEntries() { return &kWebEntries; }
