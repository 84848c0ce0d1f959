/*
 * Joins the file dialogs to the settings record: it prepares the name to propose, then writes or
 * reads the chosen file and makes the record's folder and name follow its path.
 */
#include "settings/SettingsDialogFiles.h"

#include "settings/SettingsDefaults.h"
#include "settings/TextHelpers.h"

namespace corvantix {

namespace {

void followChosenFile(const char* path, SettingsRecord& settings) {
  setSettingsText(settings.settingsFolder, folderOfPath(path).c_str());
  setSettingsText(settings.settingsName, fileNameOfPath(path).c_str());
}

}  // namespace

void normaliseSettingsName(SettingsRecord& settings) {
  // The default comes first so that it gets the extension too: an empty name ends as "Corvantix
  // settings.r4u".
  if (settings.settingsName[0] == '\0') setSettingsText(settings.settingsName, "Corvantix settings");
  setSettingsText(settings.settingsName, withExtension(settings.settingsName, kSettingsExtension).c_str());
}

std::string proposedSettingsPath(const SettingsRecord& settings) {
  std::string folder = settings.settingsFolder;
  // An empty folder gets no slash, as that would turn a bare file name into a path at the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + withExtension(settings.settingsName, "");
}

int saveSettingsToChosenFile(const char* path, SettingsRecord& settings, const ImageBuffer& thumbnail) {
  // Folder and name change before the write and keep the new values even when the file cannot be
  // opened.
  followChosenFile(path, settings);
  return writeSettingsFile(path, LinkPolicy::follow, settings, &thumbnail);
}

int openChosenSettingsFile(const char* path, SettingsRecord& settings, ThumbnailTarget thumbnail) {
  // Defaults and file values go into a copy, which replaces the settings only after a successful
  // read. Fields that neither of them sets carry over from the current settings.
  SettingsRecord opened = settings;
  loadDefaults(opened);
  const int result = readSettingsFile(path, LinkPolicy::follow, kReadSettingsValues, opened, thumbnail);
  if (result != 0) return result;
  followChosenFile(path, opened);
  settings = opened;
  return 0;
}

}  // namespace corvantix
