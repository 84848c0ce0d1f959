// The file and colour dialogs. One file dialog at a time; none of them changes the process's
// working folder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/Drawing.h"

namespace corvantix::ui {

// The longest path a file dialog hands back, as its 260-character buffer holds with the
// terminator; a longer choice counts as cancelled.
constexpr size_t kMaxDialogPath = 259;

enum class FileDialogKind { open, save };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::open;
  Dialog* owner = nullptr;  // the dialog is centred on it, or on the screen
  std::string title;
  std::string filterDescription;  // "Corvantix presets (*.r4u)"
  std::string filterPattern;      // "*.r4u"
  std::string defaultExtension;   // "r4u": added to a typed name without one
  std::string initialFolder;
  std::string defaultFileName;
  bool mustExist = false;        // open: only an existing file is accepted
  bool overwritePrompt = false;  // save: asks before replacing a file
  // An extra area for the open dialog: a child template run with its own procedure, which gets
  // init (childParameter), paint, and a notify kNotifyFileSelectionChange per selection. A control
  // with kFileDialogControlsId marks where the file dialog's own controls go; the rest shows beside them.
  const DialogTemplate* childTemplate = nullptr;
  DialogProcedure childProcedure = nullptr;
  void* childParameter = nullptr;
  PictureLookup childPictures = nullptr;
};

constexpr int32_t kFileDialogControlsId = 1119;

// The chosen path; nothing when cancelled, when another file dialog is open, or without a display.
std::optional<std::string> runFileDialog(const FileDialogRequest& request);

// The colour dialog, without owner. Its 16 custom colours live as long as the process,
// black at first; the user's changes to them stay, accepted or not.
std::optional<Rgb> chooseColour(Rgb initial);
const std::array<Rgb, 16>& customColours();

// Closes the open file or colour dialog as its Cancel would, once the event loop runs again.
void cancelCommonDialogs();

}  // namespace corvantix::ui
