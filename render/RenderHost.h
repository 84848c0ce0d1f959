// What renders and exports ask of the host, as a record of function pointers that host/ fills
// and passes down with the settings and the run state. Every entry is called on the host's
// calling thread; none of them reads or writes the settings or the run state.
#pragma once

#include <cstdint>

#include "image/JobServices.h"
#include "image/Rect.h"
#include "image/SampleDepth.h"
#include "render/HostBlockView.h"

namespace corvantix {

// The image the host lends for the current call.
struct HostImage {
  DepthClass depth;
  int16_t planes;             // fewer than 3: grey
  bool editableTransparency;  // the filter case lets us read and write the transparency
  Rect filterRect;
  const uint8_t* colourProfile;  // or null
  int32_t colourProfileSize;
};

// The host's in, out and mask rectangles.
struct RequestRects {
  Rect in, out, mask;
};

struct RenderHost {
  JobServices jobs;  // for the dispatcher: block requests, abort, progress, result, buffers
  HostImage (*image)();
  // Prepares the host's rectangles, planes, rates and paddings for a render of the area at the
  // zoom; the mask only where the host has one.
  void (*requestRenderArea)(const Rect& area, int32_t zoom);
  // Asks the host for the input alone of an area at the sampling, calls advanceState and gives
  // the view of what it delivered; false (the result in the host) when it failed.
  bool (*requestSource)(const Rect& area, const HostSampling& sampling, HostBlockView& view);
  // The host's data of the block requested last.
  HostBlockView (*blockView)();
  RequestRects (*requestRects)();
  void (*setRequestRects)(const RequestRects& rects);
};

}  // namespace corvantix
