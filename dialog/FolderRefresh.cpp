/*
 * Works through the folder of a file the user picks: each matching settings file is loaded into
 * the session's one settings record, shown, and written back with a thumbnail made from it. That
 * record also holds the user's own settings, so refreshFolder parks them in the scratch memory dot
 * before the first file and restoreUserSettings brings them back after the last. Within
 * refreshFile the order is read, show, make the thumbnail, write.
 */
#include "dialog/FolderRefresh.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialog/CommandButtons.h"
#include "dialog/CustomControls.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/FileDialogs.h"
#include "dialog/PreviewPane.h"
#include "dialog/PreviewThumbnail.h"
#include "dialog/ValueTransfer.h"
#include "platform/Files.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::dialog {

namespace {

char foldedLetter(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool containsFolded(const std::string& text, const char* word) {
  const std::string_view needle(word);
  // The bound is a sum, so a text shorter than the word ends the loop at once; subtracting the
  // unsigned sizes would wrap round instead.
  for (size_t at = 0; at + needle.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < needle.size() && foldedLetter(text[at + i]) == foldedLetter(needle[i])) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

bool refreshable(const FolderEntry& entry) {
  return !entry.folder && !entry.readOnly && (containsFolded(entry.name, "q5q") || containsFolded(entry.name, "q9q"));
}

std::string withSeparator(const char* folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The same path with its extension, if the name has one, replaced.
std::string withExtension(const std::string& path, const char* extension) {
  // A dot counts only after the last slash: "/a.b/card" has no extension and becomes
  // "/a.b/card.q5q", and "/a.b/card.q9q" becomes the same.
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension;
}

void showWhatTheFileGives(DialogSession& session) {
  // The values go to the controls and back before the preview is rendered, so the record is
  // rendered as the controls hold it.
  SettingsToControls(session);
  ControlsToSettings(session);
  if (settings(session).previewEnabled) {
    RenderPreview(session);
    DrawPreview(session);
  }
  RedrawAllControls(session);
}

// Renders the file's settings and writes them back with the new thumbnail; false when the
// file cannot be read (it is left untouched).
bool refreshFile(DialogSession& session, const std::string& path, const std::string& name) {
  SettingsRecord& s = settings(session);
  // Starts from the defaults, so a value the file does not give is not left over from the file
  // before.
  loadDefaults(s);
  if (readSettingsFile(path.c_str(), LinkPolicy::follow, kReadSettingsValues, s, session.run.thumbnail) != 0)
    return false;
  setSettingsText(s.settingsName, name.c_str());
  showWhatTheFileGives(session);
  applyCursorMode(session, CursorMode::wait);
  MakePreviewThumbnail(session);
  writeSettingsFile(path.c_str(), LinkPolicy::follow, s, session.run.thumbnail.buffer);
  return true;
}

// The user's settings again, and the controls and the preview showing them.
void restoreUserSettings(DialogSession& session, const std::string& name) {
  SettingsRecord& s = settings(session);
  loadMemoryDot(kScratchMemoryDot, s, session.run.thumbnail);
  setSettingsText(s.settingsName, name.c_str());
  showWhatTheFileGives(session);
}

void refreshFolder(DialogSession& session, const std::vector<FolderEntry>& entries) {
  SettingsRecord& s = settings(session);
  // Name and folder are both copied out of the record, because loading the first file overwrites
  // it. strnlen stops at the array's end when the name fills it without a terminator.
  const std::string userName(s.settingsName, strnlen(s.settingsName, sizeof s.settingsName));
  if (session.run.thumbnail.buffer) saveMemoryDot(kScratchMemoryDot, s, *session.run.thumbnail.buffer);
  const std::string folder = withSeparator(s.sourceFolder);
  int32_t notRenamed = 0;
  for (const FolderEntry& entry : entries) {
    if (!refreshable(entry)) continue;
    applyCursorMode(session, CursorMode::wait);
    const std::string path = folder + entry.name;
    // A file that could not be read is skipped before the rename, so it keeps its name as well as
    // its contents.
    if (!refreshFile(session, path, entry.name) || !containsFolded(entry.name, "q9q")) continue;
    // A name such as "a.q9q.q5q" comes out unchanged here, so it is neither moved nor counted.
    const std::string renamed = withExtension(path, ".q5q");
    // A file already called so is someone's work: it is never replaced.
    if (renamed != path && !moveFileWithoutReplacing(path.c_str(), renamed.c_str())) ++notRenamed;
  }
  restoreUserSettings(session, userName);
  if (notRenamed > 0) {
    char note[96];
    std::snprintf(note, sizeof note, "%d file(s) not renamed: a .q5q file of that name exists", int(notRenamed));
    // Comes after the restore, whose redraw of all the controls would otherwise follow the note.
    DrawStatusText(session, note);
  }
}

}  // namespace

bool RefreshSettingsFolder(DialogSession& session) {
  // A second call while the first still runs, for instance while its file dialog is open, returns
  // here and leaves the flag to the first.
  if (session.folderRefreshRunning) return false;
  session.folderRefreshRunning = true;
  // The main dialog may have ended while the file dialog ran: nothing is left to refresh for.
  if (RunFileDialog(session, FileDialogUse::sourceFolder) && !MainDialogEnded(session)) {
    // The list is taken once, before the first rename, so renamed files do not turn up again in
    // the loop.
    const std::vector<FolderEntry> entries = listFolder(settings(session).sourceFolder);
    if (!entries.empty()) refreshFolder(session, entries);
  }
  applyCursorMode(session, CursorMode::arrow);
  session.folderRefreshRunning = false;
  return false;
}

}  // namespace corvantix::dialog
