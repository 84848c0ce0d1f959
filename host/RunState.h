#pragma once

#include <cstdint>
#include <type_traits>

#include "host/HostBuffers.h"
#include "image/ImageBuffer.h"
#include "image/Rect.h"
#include "render/RenderTables.h"
#include "settings/SettingsHistory.h"

namespace corvantix {

// Memory of one run, allocated at Start and released in one place (releaseRunState).
struct WorkArea {
  RenderTables renderTables;  // rebuilt before every render
  UndoRing undo;
  ImageBuffer* dotPreview;    // the memory dot under the mouse pointer
  ImageBuffer* renderTarget;  // the buffer a buffer render draws into; not owned
};

// What one filter run and its dialog share. Lives in the host-kept Data handle.
struct RunState {
  uint8_t showDialog;
  Rect previewBounds;

  // 8-bit planar copy of the source at preview resolution.
  uint8_t* proxyPixels;
  int32_t proxyWidth, proxyHeight;
  int32_t proxyPlaneSize, proxyTotalSize;
  int16_t proxyPlanes;

  HostBlock workArea;  // holds a WorkArea

  // Render geometry: last column and row of the render area, mask and input rows relative to it.
  int32_t renderLastColumn, renderLastRow;
  int32_t maskRowOffset, inputRowOffset;

  Rect filterArea;
  int32_t filterWidth, filterHeight;

  int32_t loadedThumbnailWidth, loadedThumbnailHeight;

  uint8_t firstStart;
  uint8_t dialogOpen;

  ImageBuffer thumbnail;  // 128 x 128, stored with saved settings
  MemoryDotMap memoryDotMap;
};

inline WorkArea* workAreaOf(RunState& run) { return static_cast<WorkArea*>(run.workArea.data); }

static_assert(std::is_standard_layout_v<RunState> && std::is_trivially_copyable_v<RunState>);
static_assert(std::is_standard_layout_v<WorkArea> && std::is_trivially_copyable_v<WorkArea>);

}  // namespace corvantix
