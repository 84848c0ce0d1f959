#include "dialog/FileDialogs.h"

#include "dialog/DialogSession.h"
#include "dialog/ThumbnailOpenHook.h"
#include "image/Thumbnail.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourcePictures.h"
#include "settings/SettingsDefaults.h"
#include "settings/TextHelpers.h"

namespace corvantix::dialog {

namespace {

using ui::FileDialogKind;
using U = FileDialogUse;

constexpr const char* kPresets = "Corvantix presets (*.r4u)";

// clang-format off
constexpr FileDialogRow kFileDialogs[] = {
  {U::load,         FileDialogKind::open, true,  false, "Open a settings file",                 kPresets,                  "*.r4u",  &SettingsRecord::settingsFolder, true,  kUpdateSettingsName | kUpdateSettingsFolder},
  {U::save,         FileDialogKind::save, false, true,  "Save a settings file",                 kPresets,                  "*.r4u",  &SettingsRecord::settingsFolder, false, kUpdateSettingsName | kUpdateSettingsFolder},
  {U::sourceFolder, FileDialogKind::open, true,  false, "Choose any file in the source folder", kPresets,                  "*.r4u",  &SettingsRecord::sourceFolder,   true,  kUpdateSourceFolder},
  {U::catalogPage,  FileDialogKind::save, false, true,  "Save an HTML page",                    "HTML files (*.html)",     "*.html", &SettingsRecord::exportFolder,   false, kUpdateExportFolder},
  {U::psdExport,    FileDialogKind::save, false, true,  "Save a PSD file",                      "Photoshop files (*.psd)", "*.psd",  &SettingsRecord::exportFolder,   false, kUpdateExportFolder | kUpdateLastPsdFile},
};
// clang-format on

}  // namespace

const FileDialogRow& FileDialogRowOf(FileDialogUse use) {
  for (const FileDialogRow& row : kFileDialogs)
    if (row.use == use) return row;
  // A use without a row falls back to the first one, load, so the reference is always valid.
  return kFileDialogs[0];
}

std::string DefaultExtensionOf(const char* filterPattern) {
  const std::string pattern = filterPattern;
  // The last dot counts, so "*.html" gives "html"; a pattern without a dot gives an empty
  // extension.
  const size_t dot = pattern.rfind('.');
  return dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
}

ui::FileDialogRequest FileDialogRequestFor(FileDialogUse use, const SettingsRecord& settings,
                                           const std::string& defaultFileName) {
  const FileDialogRow& row = FileDialogRowOf(use);
  ui::FileDialogRequest request;
  request.kind = row.kind;
  request.title = row.title;
  request.filterDescription = row.filterDescription;
  request.filterPattern = row.filterPattern;
  request.defaultExtension = DefaultExtensionOf(row.filterPattern);
  // The row holds a pointer to member, which picks the folder field out of whichever record the
  // caller passes.
  request.initialFolder = settings.*row.initialFolder;
  request.defaultFileName = defaultFileName;
  request.mustExist = row.mustExist;
  request.overwritePrompt = row.overwritePrompt;
  // Set for load and sourceFolder only. The other uses leave childProcedure unset, which
  // RunFileDialog tests to decide whether to prepare the thumbnail.
  if (row.thumbnailTemplate) {
    request.childTemplate = findDialogTemplate("FANCY_OPEN4");
    request.childProcedure = ThumbnailOpenHook;
    request.childPictures = resourceBitmap;
  }
  return request;
}

// The bits are independent and several may apply. For psdExport, "/a/b.psd" puts "/a/" in
// exportFolder and the whole path in lastPsdFile; settingsName is untouched.
void ApplyChosenPath(FileDialogUse use, const std::string& path, SettingsRecord& settings) {
  const uint32_t onOk = FileDialogRowOf(use).onOk;
  const std::string folder = folderOfPath(path.c_str());
  if (onOk & kUpdateSettingsName) setSettingsText(settings.settingsName, fileNameOfPath(path.c_str()).c_str());
  if (onOk & kUpdateSettingsFolder) setSettingsText(settings.settingsFolder, folder.c_str());
  if (onOk & kUpdateSourceFolder) setSettingsText(settings.sourceFolder, folder.c_str());
  if (onOk & kUpdateExportFolder) setSettingsText(settings.exportFolder, folder.c_str());
  if (onOk & kUpdateLastPsdFile) setSettingsText(settings.lastPsdFile, path.c_str());
}

std::optional<std::string> RunFileDialog(DialogSession& session, FileDialogUse use,
                                         const std::string& defaultFileName) {
  ui::FileDialogRequest request = FileDialogRequestFor(use, settings(session), defaultFileName);
  request.owner = session.dialog;
  ThumbnailOpenArea area{session.run.thumbnail, settings(session)};
  if (request.childProcedure) {
    request.childParameter = &area;
    if (session.run.thumbnail.buffer) fillThumbnailPlaceholder(*session.run.thumbnail.buffer);
  }
  std::optional<std::string> chosen = ui::runFileDialog(request);
  if (chosen) ApplyChosenPath(use, *chosen, settings(session));
  return chosen;
}

}  // namespace corvantix::dialog
