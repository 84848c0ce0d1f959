// The two halves of a render task, as the dispatcher calls them.
#pragma once

#include "image/Job.h"
#include "render/BandPixels.h"
#include "render/CompositePixel.h"
#include "render/RenderHost.h"
#include "render/RenderTables.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// The 8-bit planar preview pixels; each task writes only its own block of them.
struct ProxyView {
  uint8_t* pixels;
  int32_t width, height, planes, planeSize;
};

// Read by workers and the calling thread alike; nothing in it changes during a dispatch
// except the pool, which only the calling thread touches.
struct RenderBandContext {
  const RenderTables* tables;
  const SettingsRecord* settings;
  CompositeSetup composite;
  ImageBuffer* target;  // buffer renders: source and output
  ProxyView proxy;      // previews: the output
  BandPixelsPool* pool;
  const RenderHost* host;  // calling thread only: the block views
  // Previews and buffer renders after a cancel that still stands: the tasks that start
  // write nothing, as the calling thread would not composite them.
  bool discard;
};

// Calling thread, after the first request: memory for the job's own copy of the block's host
// pixels, bound to what the host delivered (not for buffer renders, whose source is the buffer).
bool prepareRenderBand(Job& job);
// Worker thread, before the calling thread's next request: the host's pixels into the copy.
void copyInRenderBand(Job& job);
// Worker thread: the sun's light for the job's block into its Scratch grid, then every pixel of
// the block composited, row by row, into the job's copy of the output, the preview pixels or
// the buffer.
void renderBandBody(Job& job);
// Calling thread, final renders, after the second request: the finished rows into the host.
void compositeRenderBand(Job& job);
void releaseRenderBand(Job& job);

}  // namespace corvantix
