// The window system as the layer sees it: the adapter module, loaded from beside this library's
// file on the first request to open, or nothing at all. Until the module has answered, every
// call does what it would do without a display.
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <string>

#include "platform/DebugText.h"
#include "platform/ui/CoreInternals.h"
#include "platform/ui/NativeModule.h"

#ifdef __EMSCRIPTEN__
// The browser build has no shared libraries: its adapter is linked in (platform/ui/web).
extern "C" const corvantix::ui::NativeEntries* corvantixUiWebEntries();
#endif

namespace corvantix::ui {

namespace {

constexpr CoreEntries kCoreEntries{
    sendMessage,
    mouseInput,
    ctrlChanged,
    enterPressed,
    escapePressed,
    closeRequested,
    windowDestroyed,
    buttonClicked,
    checkClicked,
    editTyped,
    comboPicked,
    drawOwnerItem,
    pointerOverControl,
    pointerLeftControl,
    childAreaCreated,
    fileSelectionChanged,
    processPostedMessages,
    processDueTimers,
    invalidate,
    liveDialogs,
    static_cast<Control* (*)(Dialog&, int32_t)>(findControl),
    borderWidth,
    controlWindowRect,
    ownerOf,
    hostWindow,
};

const NativeEntries* module = nullptr;
bool loadTried = false;

// The file this code was loaded from, links followed, so that the module is looked for beside
// the real file; a program's own is named by the kernel, since the loader only knows the name it
// was started by.
#ifndef __EMSCRIPTEN__
std::string ownFile() {
  Dl_info info{};
  link_map* map = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(&ownFile), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return {};
  const char* name = map && map->l_name && map->l_name[0] ? map->l_name : "/proc/self/exe";
  char* real = realpath(name, nullptr);
  if (!real) return {};
  std::string path = real;
  free(real);
  return path;
}
#endif

#ifdef __EMSCRIPTEN__
const NativeEntries* loadModule() { return corvantixUiWebEntries(); }
void keepLibraryLoaded() {}
#else
void cannotOpen(const std::string& reason) {
  writeDebugText(("Corvantix: dialogs cannot open: " + reason + "\n").c_str());
}

const NativeEntries* loadModule() {
  const std::string self = ownFile();
  if (self.empty()) {
    cannotOpen("the plug-in cannot find its own file");
    return nullptr;
  }
  const std::string path = self.substr(0, self.rfind('/') + 1) + kNativeModuleFile;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    cannotOpen("cannot load " + path + " (" + (error ? error : "unknown error") + ")");
    return nullptr;
  }
  auto attach = reinterpret_cast<AttachNativeModule>(dlsym(library, kNativeModuleEntry));
  const NativeEntries* entries =
      attach ? attach(&kCoreEntries, kNativeModuleVersion, sizeof(CoreEntries), sizeof(NativeEntries)) : nullptr;
  if (!entries) {
    cannotOpen(path + (attach ? " was built with another window layer" : " is not the window layer's module"));
    dlclose(library);
  }
  return entries;
}

// The module's toolkit keeps pointers into this library (the callback table, queued calls), so
// once it is in use this library stays loaded for the life of the process, as the module does.
void keepLibraryLoaded() {
  const std::string self = ownFile();
  if (self.empty()) return;
  if (void* library = dlopen(self.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(library);
}
#endif

}  // namespace

namespace native {

bool open() {
  if (!loadTried) {
    loadTried = true;
    module = loadModule();
  }
  if (!module || !module->open()) return false;
  keepLibraryLoaded();
  return true;
}

// The module is only there once open was asked for; before, and without it, nothing shows.
void createWindow(Dialog& dialog) {
  if (module) module->createWindow(dialog);
}
void destroyWindow(Dialog& dialog) {
  if (module) module->destroyWindow(dialog);
}
void showWindow(Dialog& dialog, bool visible) {
  if (module) module->showWindow(dialog, visible);
}
void setWindowEnabled(Dialog& dialog, bool enabled) {
  if (module) module->setWindowEnabled(dialog, enabled);
}
Rect windowRect(const Dialog& dialog) { return module ? module->windowRect(dialog) : Rect{}; }
Point clientOrigin(const Dialog& dialog) { return module ? module->clientOrigin(dialog) : Point{}; }
void moveWindow(Dialog& dialog, Point windowTopLeft) {
  if (module) module->moveWindow(dialog, windowTopLeft);
}
void resizeClient(Dialog& dialog) {
  if (module) module->resizeClient(dialog);
}
void raiseWindow(Dialog& dialog) {
  if (module) module->raiseWindow(dialog);
}
void repaintWindow(Dialog& dialog) {
  if (module) module->repaintWindow(dialog);
}
void syncControl(Dialog& dialog, Control& control) {
  if (module) module->syncControl(dialog, control);
}
void refreshFace(Dialog& dialog, const Rect& rect) {
  if (module) module->refreshFace(dialog, rect);
}
int32_t focusedControl(const Dialog& dialog) { return module ? module->focusedControl(dialog) : -1; }
uint32_t itemState(const Dialog& dialog, const Control& control) {
  return module ? module->itemState(dialog, control) : 0;
}
void runLoop(Dialog& dialog) {
  if (module) module->runLoop(dialog);
}
void quitLoop(Dialog& dialog) {
  if (module) module->quitLoop(dialog);
}
void schedulePosted() {
  if (module) module->schedulePosted();
}
void scheduleWake(int64_t delayMs) {
  if (module) module->scheduleWake(delayMs);
}
void setCapture(Dialog* dialog) {
  if (module) module->setCapture(dialog);
}
void applyCursor(const CursorState& cursor) {
  if (module) module->applyCursor(cursor);
}
void showTooltip(std::string_view text, Point screenPoint) {
  if (module) module->showTooltip(text, screenPoint);
}
void hideTooltip() {
  if (module) module->hideTooltip();
}
ScreenMetrics screenMetrics() { return open() ? module->screenMetrics() : ScreenMetrics{}; }
TextExtent measureText(std::string_view utf8) { return open() ? module->measureText(utf8) : TextExtent{}; }
TextRaster rasterizeText(std::string_view utf8) { return open() ? module->rasterizeText(utf8) : TextRaster{}; }
std::optional<std::string> runFileDialog(const FileDialogRequest& request, Dialog* childArea) {
  return module ? module->runFileDialog(request, childArea) : std::nullopt;
}
std::optional<Rgb> runColourDialog(Rgb initial, std::array<Rgb, 16>& customColours) {
  return module ? module->runColourDialog(initial, customColours) : std::nullopt;
}

void cancelCommonDialogs() {
  if (module) module->cancelCommonDialogs();
}

}  // namespace native

}  // namespace corvantix::ui
