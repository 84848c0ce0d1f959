// The open dialog's extra area: the thumbnail of the selected settings file beside the file list.
#pragma once

#include <string_view>

#include "platform/ui/Message.h"
#include "settings/SettingsFile.h"

namespace corvantix::dialog {

constexpr int32_t kThumbnailAreaId = 123;

// The area's creation parameter: where a selected file's thumbnail is read to, and the record
// the reader passes over (a thumbnail-only read stores no value).
struct ThumbnailOpenArea {
  ThumbnailTarget thumbnail;
  SettingsRecord& settings;
};

// Whether the path names a settings file, by ".r4u" anywhere in it, without regard to case.
bool NamesSettingsFile(std::string_view path);

// Paint draws the thumbnail into control 123; a selection shows the grey ramp, then the
// thumbnail of a settings file.
bool ThumbnailOpenHook(ui::Dialog& area, ui::Message& message);

}  // namespace corvantix::dialog
