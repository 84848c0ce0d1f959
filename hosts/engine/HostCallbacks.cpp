// The small host services: abort test, progress, the colour picker, and drawing a pixel map for the plug-in.
#include <algorithm>

#include "hosts/engine/EngineInternals.h"

namespace corvantix::hosts {

PiBoolean abortService() {
  Engine& engine = *activeEngine();
  ++engine.counters.abortCalls;
  const EngineControls& controls = engine.controls;
  if (controls.cancelRequested && controls.cancelRequested()) return true;
  // The call being answered is already counted: with abortAfter at 2, the first two calls return
  // false and the third returns true. At 0 the first call aborts, and a negative value turns this
  // test off.
  return controls.abortAfter >= 0 && engine.counters.abortCalls > controls.abortAfter;
}

void progressService(int32_t done, int32_t total) {
  Engine& engine = *activeEngine();
  ++engine.counters.progressCalls;
  engine.counters.lastProgressDone = done;
  engine.counters.lastProgressTotal = total;
  if (engine.controls.progressObserver) engine.controls.progressObserver(done, total);
}

// Only choosing a colour, in RGB, is offered.
PiResult colourServicesService(PiColorServicesInfo* info) {
  Engine& engine = *activeEngine();
  ++engine.counters.colourServicesCalls;
  if (!info || info->selector != kPiChooseColor || info->sourceSpace != kPiColorSpaceRgb ||
      info->resultSpace != kPiColorSpaceRgb || !engine.controls.colourPicker)
    return kPiBadParameters;
  return engine.controls.colourPicker(*info);
}

// Draws the part of srcRect that lies inside the map's bounds with its top left at
// (dstRow, dstCol), clipped to the framebuffer and its clip rectangle.
PiResult displayPixelsService(const PiPixelMap* source, const PiRect32* srcRect, int32_t dstRow, int32_t dstCol,
                              void* platformContext) {
  Engine& engine = *activeEngine();
  ++engine.counters.displayPixelsCalls;
  if (!source || !srcRect || source->version != 1 || !source->baseAddr) return kPiBadParameters;
  if (source->imageMode != kPiModeGrayScale && source->imageMode != kPiModeRgb) return kPiBadParameters;
  // A non-null platformContext must point to a PiFramebuffer; null selects the engine's own.
  PiFramebuffer& target = platformContext ? *static_cast<PiFramebuffer*>(platformContext) : engine.framebuffer;
  if (!target.pixels) return kPiNoError;

  const PiRect32& bounds = source->bounds;
  // Rectangles that do not overlap give bottom <= top or right <= left, so the loops below do not
  // run. The 64-bit values also keep the position sums from overflowing.
  const int64_t top = std::max(srcRect->top, bounds.top), bottom = std::min(srcRect->bottom, bounds.bottom);
  const int64_t left = std::max(srcRect->left, bounds.left), right = std::min(srcRect->right, bounds.right);
  const int64_t clipTop = std::max<int64_t>(target.clip.top, 0);
  const int64_t clipLeft = std::max<int64_t>(target.clip.left, 0);
  const int64_t clipBottom = std::min<int64_t>(target.clip.bottom, target.height);
  const int64_t clipRight = std::min<int64_t>(target.clip.right, target.width);
  const auto* base = static_cast<const uint8_t*>(source->baseAddr);
  const int planes = source->imageMode == kPiModeRgb ? 3 : 1;

  for (int64_t row = top; row < bottom; ++row) {
    // Measured from srcRect's top, not from the clipped top, so cropping does not shift the
    // picture: with srcRect starting at -2, bounds at 0 and dstRow at 10, row 0 lands on y = 12.
    const int64_t y = dstRow + (row - srcRect->top);
    if (y < clipTop || y >= clipBottom) continue;
    for (int64_t col = left; col < right; ++col) {
      const int64_t x = dstCol + (col - srcRect->left);
      if (x < clipLeft || x >= clipRight) continue;
      // The map's own strides are used, so interleaved samples (colBytes 3, planeBytes 1) and
      // separate planes (colBytes 1, planeBytes the size of a plane) both work.
      const uint8_t* sample = base + (row - bounds.top) * source->rowBytes + (col - bounds.left) * source->colBytes;
      uint8_t* pixel = target.pixels + y * target.rowBytes + x * 4;
      // A greyscale map repeats its one sample in all three channels.
      for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = sample[planes == 3 ? int64_t(channel) * source->planeBytes : 0];
      pixel[3] = 255;
    }
  }
  return kPiNoError;
}

// Clears the picture to zeros and opens the clip to all of it. Assigning may move the storage, so
// the framebuffer's pointer must be set again afterwards.
void resizeFramebuffer(Engine& engine, int32_t width, int32_t height) {
  engine.framebufferPixels.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4, 0);
  engine.framebuffer = {engine.framebufferPixels.data(), width, height, width * 4, {0, 0, height, width}};
}

}  // namespace corvantix::hosts
