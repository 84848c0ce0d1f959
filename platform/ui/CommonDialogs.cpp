// The file and colour dialogs' rules; the adapter shows them.
#include "platform/ui/CommonDialogs.h"

#include <memory>

#include "platform/ui/CoreInternals.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {

// Set while runFileDialog waits for the choice, so a call made meanwhile, say from the child
// area's procedure, returns nothing.
bool fileDialogOpen = false;
std::array<Rgb, 16> colours{};

// The extra area: a child dialog that lives as long as the file dialog.
struct ChildArea {
  std::unique_ptr<Dialog> dialog;
  ChildArea(const FileDialogRequest& request) {
    // Without both, dialog stays null: the file dialog is run with no extra area and the
    // destructor has nothing to undo.
    if (!request.childTemplate || !request.childProcedure) return;
    dialog = std::make_unique<Dialog>();
    dialog->procedure = request.childProcedure;
    dialog->creationParameter = request.childParameter;
    dialog->owner = request.owner;
    dialog->pictures = request.childPictures;
    buildDialog(*dialog, *request.childTemplate);
    dialog->child = true;
    liveDialogs().push_back(dialog.get());
  }
  // Removes the raw pointers kept to the dialog while it still exists; the unique_ptr frees it
  // only after this body.
  ~ChildArea() {
    if (!dialog) return;
    forgetTimers(*dialog);
    forgetTooltips(*dialog);
    forgetPostedMessages(*dialog);
    if (capturedDialog() == dialog.get()) releaseCapture();
    native::destroyWindow(*dialog);
    std::erase(liveDialogs(), dialog.get());
  }
};

}  // namespace

// Init goes out before shown is set and the first paint is asked for, the order runModalDialog
// keeps too.
void childAreaCreated(Dialog& childArea) {
  Message init;
  init.kind = MessageKind::init;
  init.creationParameter = childArea.creationParameter;
  sendMessage(childArea, init);
  childArea.shown = true;
  invalidate(childArea);
}

std::optional<std::string> runFileDialog(const FileDialogRequest& request) {
  if (fileDialogOpen || !native::open()) return std::nullopt;
  fileDialogOpen = true;
  ChildArea area(request);
  std::optional<std::string> chosen = native::runFileDialog(request, area.dialog.get());
  fileDialogOpen = false;
  // size() counts bytes, so a path with multi-byte characters reaches the limit with fewer than
  // 259 of them.
  if (!chosen || chosen->size() > kMaxDialogPath) return std::nullopt;
  return chosen;
}

std::optional<Rgb> chooseColour(Rgb initial) {
  if (!native::open()) return std::nullopt;
  // Drops whatever lies above the 24 colour bits: 0xFF336699 goes in as 0x336699.
  return native::runColourDialog(initial & 0xFFFFFF, colours);
}

const std::array<Rgb, 16>& customColours() { return colours; }

void cancelCommonDialogs() {
  if (native::open()) native::cancelCommonDialogs();
}

}  // namespace corvantix::ui
