#pragma once

#include <cstdint>
#include <type_traits>

#include "dialog/MainDialog.h"
#include "host/HostBuffers.h"
#include "image/ImageBuffer.h"
#include "render/RenderRun.h"
#include "settings/SettingsHistory.h"

namespace corvantix {

// Memory of one run, allocated at Start and released in one place (releaseRunState).
struct WorkArea {
  RenderWork render;
  UndoRing undo;
  ImageBuffer* dotPreview;  // the memory dot under the mouse pointer
};

// What one filter run and its dialog share. Lives in the host-kept Data handle. Each layer below
// takes only its own part: renders and exports the render run and the work area's render part.
struct RunState {
  uint8_t showDialog;

  RenderRun render;
  HostBlock workArea;  // holds a WorkArea

  int32_t loadedThumbnailWidth, loadedThumbnailHeight;

  uint8_t firstStart;
  uint8_t dialogOpen;
  dialog::DialogRunState dialog;

  ImageBuffer thumbnail;  // 128 x 128, stored with saved settings
  MemoryDotMap memoryDotMap;
};

inline WorkArea* workAreaOf(RunState& run) { return static_cast<WorkArea*>(run.workArea.data); }
inline ThumbnailTarget thumbnailTargetOf(RunState& run) {
  return {&run.thumbnail, &run.loadedThumbnailWidth, &run.loadedThumbnailHeight};
}

static_assert(std::is_standard_layout_v<RunState> && std::is_trivially_copyable_v<RunState>);
static_assert(std::is_standard_layout_v<WorkArea> && std::is_trivially_copyable_v<WorkArea>);

}  // namespace corvantix
