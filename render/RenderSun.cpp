/*
 * Runs a final, preview or buffer render along one path: save the state, set up the rectangle for
 * the mode, build the tables, dispatch the tasks, put the state back. The mode, pan and geometry
 * are written straight into the caller's settings and run records, so keep and putBack bracket the
 * whole render, failures included. The tables and the render target stay in the work record
 * between calls, while the context that the tasks read lives only inside renderRectangle.
 */
#include "render/RenderSun.h"

#include "image/DispatchTimes.h"
#include "image/Dispatcher.h"
#include "image/DispatcherState.h"
#include "image/RectHelpers.h"
#include "platform/DebugText.h"
#include "render/RenderArea.h"
#include "render/RenderBand.h"
#include "render/RenderProgress.h"
#include "render/SourceIntoBuffer.h"
#include "settings/SettingsDefaults.h"

namespace corvantix {

namespace {

// What a render changes and must put back.
struct RenderRestore {
  int32_t panX, panY, renderMode;
  Rect renderArea;
  int32_t filterWidth, filterHeight;
  int32_t renderLastColumn, renderLastRow, maskRowOffset, inputRowOffset;
  SettingsRecord userSettings;  // the preset subset only
};

RenderRestore keep(const SettingsRecord& settings, const RenderRun& run) {
  RenderRestore kept{settings.panX,     settings.panY,      settings.renderMode,  run.renderArea,
                     run.filterWidth,   run.filterHeight,   run.renderLastColumn, run.renderLastRow,
                     run.maskRowOffset, run.inputRowOffset, SettingsRecord{}};
  takeSnapshot(settings, kept.userSettings);
  return kept;
}

// Mirrors keep field by field: a field saved there but not written back here would carry over from
// one render into the next.
void putBack(const RenderRestore& kept, SettingsRecord& settings, RenderRun& run) {
  settings.panX = kept.panX;
  settings.panY = kept.panY;
  settings.renderMode = kept.renderMode;
  run.renderArea = kept.renderArea;
  run.filterWidth = kept.filterWidth;
  run.filterHeight = kept.filterHeight;
  run.renderLastColumn = kept.renderLastColumn;
  run.renderLastRow = kept.renderLastRow;
  run.maskRowOffset = kept.maskRowOffset;
  run.inputRowOffset = kept.inputRowOffset;
  restoreSnapshot(settings, kept.userSettings);
}

ProxyView proxyOf(const RenderRun& run) {
  return {run.proxyPixels, run.proxyWidth, run.proxyHeight, run.proxyPlanes, run.proxyPlaneSize};
}

// Sets up the host and the run fields for the mode; the render rectangle, or none.
bool prepareRectangle(int32_t mode, SettingsRecord& settings, RenderRun& run, RenderWork& work, const RenderHost& host,
                      Rect& rectangle) {
  switch (mode) {
    case kRenderFinal:
      // The pan goes into the host sampling further down, so a value left by the preview would
      // shift this render.
      settings.panX = settings.panY = 0;
      work.renderTarget = nullptr;
      setupFinalArea(settings, run, host);
      rectangle = run.renderArea;
      return true;
    case kRenderPreview:
      setupRenderArea(settings, run, host, run.previewBounds, settings.previewZoom);
      rectangle = run.renderArea;
      return true;
    case kRenderBuffer:
      settings.panX = settings.panY = 0;
      // Returning false skips the dispatch, and renderSun still restores the state.
      if (!work.renderTarget || !hasTiles(*work.renderTarget)) return false;
      if (!readSourceIntoBuffer(*work.renderTarget, settings, run, host)) return false;
      // The tasks draw in the buffer's own level 0 coordinates, so its rectangle replaces whatever
      // area reading the source left in the run.
      rectangle = levelRect(*work.renderTarget, 0);
      run.renderArea = rectangle;
      return true;
    default: return false;
  }
}

void renderRectangle(int32_t mode, const Rect& rectangle, SettingsRecord& settings, const RenderRun& run,
                     RenderWork& work, const RenderHost& host) {
  const HostImage image = host.image();
  ImageBuffer* target = mode == kRenderBuffer ? work.renderTarget : nullptr;
  // Width and height come from the filter area and not from the rectangle, so sizes follow the
  // whole image even when a preview covers part of it.
  const RenderInput input{rectWidth(run.filterArea), rectHeight(run.filterArea), rectWidth(rectangle),
                          settings.previewZoom, int32_t(8 * depthSampleBytes(image.depth))};
  // Without the lens storage nothing is dispatched; the code goes into the host result.
  if (const int16_t failed = prepareRender(work.renderTables, settings, input); failed != kResultOk) {
    setHostResult(host.jobs, failed);
    return;
  }
  // A float image's preview shows the light it will receive, as the 8-bit copy shows it.
  const bool hdr = target ? target->pixelType == kPixelRGBAFloat : image.depth == DepthClass::floatingPoint;
  // The pool and the context are locals that the tasks reach by pointer, so both must outlive
  // RunJobs.
  BandPixelsPool pool;
  const RenderBandContext context{
      &work.renderTables,
      &settings,
      CompositeSetup{mode, settings.glue, hdr, image.planes < 3, image.editableTransparency,
                     target ? target->pixelType != kPixelRGBAFloat : image.depth != DepthClass::floatingPoint},
      target,
      proxyOf(run),
      &pool,
      &host,
      mode != kRenderFinal && dispatcher.cancelled};
  JobParameters parameters{};
  parameters.jobRect = rectangle;
  parameters.prepareBand = prepareRenderBand;
  parameters.copyInBand = copyInRenderBand;
  parameters.renderBand = renderBandBody;
  // Only a final render has rows to hand back, so only it asks the host for a block again.
  if (mode == kRenderFinal) parameters.compositeBand = compositeRenderBand;
  parameters.releaseBand = releaseRenderBand;
  parameters.renderContext = &context;
  // These two calls come before the copies into parameters: startProgress sets passCount to 1,
  // setPassNumber uses it as its limit, and the dispatcher then receives pass 1 of 1.
  startProgress(settings, 1, host.jobs);
  setPassNumber(settings, 1);
  parameters.renderMode = settings.renderMode;
  parameters.sampling = HostSampling{settings.previewZoom, settings.panX, settings.panY};
  parameters.passCount = settings.passCount;
  parameters.passNumber = settings.passNumber;
  RunJobs(kJobRenderBand, parameters, host.jobs);
  if (mode == kRenderFinal) {
    char figures[256];
    describeDispatchTimes(figures, sizeof figures);
    writeDebugText(figures);
  }
  endProgress(settings);
}

}  // namespace

void renderSun(int32_t mode, SettingsRecord& settings, RenderRun& run, RenderWork& work, const RenderHost& host) {
  const RenderRestore kept = keep(settings, run);
  // Only after keep, or the caller's own mode would be lost.
  settings.renderMode = mode;
  Rect rectangle{};
  if (prepareRectangle(mode, settings, run, work, host, rectangle))
    renderRectangle(mode, rectangle, settings, run, work, host);
  putBack(kept, settings, run);
}

void renderIntoBuffer(ImageBuffer* buffer, SettingsRecord& settings, RenderRun& run, RenderWork& work,
                      const RenderHost& host) {
  if (!buffer) return;
  // Stays set after the call, since putBack leaves the work record alone; the next final render
  // clears it.
  work.renderTarget = buffer;
  renderSun(kRenderBuffer, settings, run, work, host);
}

}  // namespace corvantix
