// The module's side of the tables: the layer's functions the adapter calls reach the layer that
// loaded the module, and the adapter's functions go back to it.
#include "platform/ui/CoreInternals.h"
#include "platform/ui/NativeModule.h"

namespace corvantix::ui {

namespace {

// The layer's table; a plug-in loaded again attaches again with its new one.
const CoreEntries* core = nullptr;

// Filled by position, so the order must be that of NativeEntries. Swapping two entries of the same
// type, such as createWindow and destroyWindow, would compile and pass the size check.
constexpr NativeEntries kNativeEntries{
    native::open,
    native::createWindow,
    native::destroyWindow,
    native::showWindow,
    native::setWindowEnabled,
    native::windowRect,
    native::clientOrigin,
    native::moveWindow,
    native::resizeClient,
    native::raiseWindow,
    native::repaintWindow,
    native::syncControl,
    native::refreshFace,
    native::focusedControl,
    native::itemState,
    native::runLoop,
    native::quitLoop,
    native::schedulePosted,
    native::scheduleWake,
    native::setCapture,
    native::applyCursor,
    native::showTooltip,
    native::hideTooltip,
    native::screenMetrics,
    native::measureText,
    native::rasterizeText,
    native::runFileDialog,
    native::runColourDialog,
    native::cancelCommonDialogs,
};

}  // namespace

// From here on, the adapter calls the layer by its usual function names and each call goes through
// the table. core is null until corvantixUiQtAttach has accepted one, so none of these may run
// earlier.
bool sendMessage(Dialog& dialog, Message& message) { return core->sendMessage(dialog, message); }
void mouseInput(Dialog& dialog, MessageKind kind, Point client, bool ctrl) {
  core->mouseInput(dialog, kind, client, ctrl);
}
void ctrlChanged(bool held) { core->ctrlChanged(held); }
void enterPressed(Dialog& dialog) { core->enterPressed(dialog); }
void escapePressed(Dialog& dialog) { core->escapePressed(dialog); }
void closeRequested(Dialog& dialog) { core->closeRequested(dialog); }
void windowDestroyed(Dialog& dialog) { core->windowDestroyed(dialog); }
void buttonClicked(Dialog& dialog, int32_t id) { core->buttonClicked(dialog, id); }
void checkClicked(Dialog& dialog, int32_t id, bool checked) { core->checkClicked(dialog, id, checked); }
void editTyped(Dialog& dialog, int32_t id, const std::string& text) { core->editTyped(dialog, id, text); }
void comboPicked(Dialog& dialog, int32_t id, int32_t index) { core->comboPicked(dialog, id, index); }
void drawOwnerItem(Dialog& dialog, int32_t id, uint32_t itemState) { core->drawOwnerItem(dialog, id, itemState); }
void pointerOverControl(Dialog& dialog, int32_t id, MessageKind kind, Point screenPoint) {
  core->pointerOverControl(dialog, id, kind, screenPoint);
}
void pointerLeftControl(Dialog& dialog, int32_t id) { core->pointerLeftControl(dialog, id); }
void childAreaCreated(Dialog& childArea) { core->childAreaCreated(childArea); }
void fileSelectionChanged(Dialog& childArea, const std::string& path) { core->fileSelectionChanged(childArea, path); }
void processPostedMessages() { core->processPostedMessages(); }
void processDueTimers() { core->processDueTimers(); }
void invalidate(Dialog& dialog) { core->invalidate(dialog); }
// A reference to the layer's own list, not a copy, so both sides see the same dialogs.
std::vector<Dialog*>& liveDialogs() { return core->liveDialogs(); }
// The table carries the overload for a non-const dialog; the record returned belongs to the layer.
Control* findControl(Dialog& dialog, int32_t id) { return core->findControl(dialog, id); }
int32_t borderWidth(const Control& control) { return core->borderWidth(control); }
Rect controlWindowRect(const Dialog& dialog, int32_t id) { return core->controlWindowRect(dialog, id); }
Dialog* ownerOf(const Dialog& dialog) { return core->ownerOf(dialog); }
uintptr_t hostWindow() { return core->hostWindow(); }

}  // namespace corvantix::ui

// C linkage keeps the name unmangled, so that dlsym finds it as kNativeModuleEntry. The table is
// kept by pointer, not copied, and must outlive the module's use of it.
extern "C" __attribute__((visibility("default"))) const corvantix::ui::NativeEntries* corvantixUiQtAttach(
    const corvantix::ui::CoreEntries* core, uint32_t version, size_t coreSize, size_t nativeSize) {
  using namespace corvantix::ui;
  // Compared before anything is stored, so a refused attach leaves an earlier table in place. If
  // one side gained an entry while both still say version 3, the sizes differ by one pointer and
  // the answer is null, on which the loader closes the module.
  if (!core || version != kNativeModuleVersion || coreSize != sizeof(CoreEntries) ||
      nativeSize != sizeof(NativeEntries))
    return nullptr;
  // The parameter hides the variable of the same name, so the qualified name is needed to reach
  // the one the forwarding functions read.
  corvantix::ui::core = core;
  return &kNativeEntries;
}
