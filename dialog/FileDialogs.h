// The main dialog's file dialogs: one row of data for each use, over the window layer's file
// dialog. Each is owned by the main dialog; one at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/CommonDialogs.h"
#include "settings/SettingsRecord.h"

namespace corvantix::dialog {

struct DialogSession;

enum class FileDialogUse { load, save, sourceFolder, catalogPage, psdExport };

// What OK writes into the settings record, from the chosen path.
enum FileDialogUpdate : uint32_t {
  kUpdateSettingsName = 1u << 0,    // the chosen file's name
  kUpdateSettingsFolder = 1u << 1,  // the chosen file's folder, with its trailing separator
  kUpdateSourceFolder = 1u << 2,
  kUpdateExportFolder = 1u << 3,
  kUpdateLastPsdFile = 1u << 4,  // the whole path
};

using SettingsText = char (SettingsRecord::*)[kSettingsTextCapacity];

struct FileDialogRow {
  FileDialogUse use;
  ui::FileDialogKind kind;
  bool mustExist, overwritePrompt;
  const char* title;
  const char* filterDescription;
  const char* filterPattern;
  SettingsText initialFolder;
  bool thumbnailTemplate;  // the open dialog with the thumbnail of the selected settings file
  uint32_t onOk;           // FileDialogUpdate bits
};

const FileDialogRow& FileDialogRowOf(FileDialogUse use);

// "*.r4u" -> "r4u".
std::string DefaultExtensionOf(const char* filterPattern);

// The request the use's row makes, in the settings' folder for it, proposing defaultFileName.
ui::FileDialogRequest FileDialogRequestFor(FileDialogUse use, const SettingsRecord& settings,
                                           const std::string& defaultFileName);

// Writes what OK updates for the use.
void ApplyChosenPath(FileDialogUse use, const std::string& path, SettingsRecord& settings);

// Runs the use's dialog over the main dialog; on OK the settings follow the chosen path, which
// is returned. Nothing when cancelled or when another file dialog is open.
std::optional<std::string> RunFileDialog(DialogSession& session, FileDialogUse use,
                                         const std::string& defaultFileName = "");

}  // namespace corvantix::dialog
