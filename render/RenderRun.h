// The records of the run state that renders read and write. The run state (host/) holds them
// beside what only the host and the dialog use; it lives in the host's Data handle, so they stay
// plain records whose pointers are released in one place by the host.
#pragma once

#include <cstdint>
#include <type_traits>

#include "image/ImageBuffer.h"
#include "image/Rect.h"
#include "render/RenderTables.h"

namespace corvantix {

struct RenderRun {
  Rect previewBounds;  // the visible preview area, in preview pixels

  // 8-bit planar copy of the source at preview resolution; preview renders draw into it.
  uint8_t* proxyPixels;
  int32_t proxyWidth, proxyHeight;
  int32_t proxyPlaneSize, proxyTotalSize;
  int16_t proxyPlanes;

  Rect renderArea;  // the area the current render covers
  // Render geometry: last column and row of the render area, mask and input rows relative to it.
  int32_t renderLastColumn, renderLastRow;
  int32_t maskRowOffset, inputRowOffset;

  Rect filterArea;                    // the host's filter rectangle, captured at Prepare
  int32_t filterWidth, filterHeight;  // of the current render area
};

// The renderer's part of the work area that Start allocates.
struct RenderWork {
  RenderTables renderTables;  // rebuilt before every render
  ImageBuffer* renderTarget;  // the buffer a buffer render draws into; not owned
};

static_assert(std::is_standard_layout_v<RenderRun> && std::is_trivially_copyable_v<RenderRun>);
static_assert(std::is_standard_layout_v<RenderWork> && std::is_trivially_copyable_v<RenderWork>);

}  // namespace corvantix
