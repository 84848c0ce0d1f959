#include "render/RenderSun.h"

#include "host/CallContext.h"
#include "host/HostImageAccess.h"
#include "host/HostPixels.h"
#include "host/HostRects.h"
#include "host/RunState.h"
#include "image/DispatchTimes.h"
#include "image/Dispatcher.h"
#include "image/DispatcherState.h"
#include "image/Progress.h"
#include "platform/DebugText.h"
#include "render/RenderBand.h"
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

RenderRestore keep(const SettingsRecord& settings, const RunState& run) {
  RenderRestore kept{settings.panX,     settings.panY,      settings.renderMode,  renderArea,
                     run.filterWidth,   run.filterHeight,   run.renderLastColumn, run.renderLastRow,
                     run.maskRowOffset, run.inputRowOffset, SettingsRecord{}};
  takeSnapshot(settings, kept.userSettings);
  return kept;
}

void putBack(const RenderRestore& kept, SettingsRecord& settings, RunState& run) {
  settings.panX = kept.panX;
  settings.panY = kept.panY;
  settings.renderMode = kept.renderMode;
  renderArea = kept.renderArea;
  run.filterWidth = kept.filterWidth;
  run.filterHeight = kept.filterHeight;
  run.renderLastColumn = kept.renderLastColumn;
  run.renderLastRow = kept.renderLastRow;
  run.maskRowOffset = kept.maskRowOffset;
  run.inputRowOffset = kept.inputRowOffset;
  restoreSnapshot(settings, kept.userSettings);
}

ProxyView proxyOf(const RunState& run) {
  return {run.proxyPixels, run.proxyWidth, run.proxyHeight, run.proxyPlanes, run.proxyPlaneSize};
}

// Sets up the host and the run fields for the mode; the render rectangle, or none.
bool prepareRectangle(int32_t mode, SettingsRecord& settings, RunState& run, WorkArea& work, Rect& rectangle) {
  switch (mode) {
    case kRenderFinal:
      settings.panX = settings.panY = 0;
      work.renderTarget = nullptr;
      setupFinalArea();
      rectangle = renderArea;
      return true;
    case kRenderPreview:
      renderArea = run.previewBounds;
      setupRenderArea(settings.previewZoom);
      rectangle = renderArea;
      return true;
    case kRenderBuffer:
      settings.panX = settings.panY = 0;
      if (!work.renderTarget || !hasTiles(*work.renderTarget)) return false;
      if (!readSourceIntoBuffer(*work.renderTarget)) return false;
      rectangle = levelRect(*work.renderTarget, 0);
      renderArea = rectangle;
      return true;
    default: return false;
  }
}

void renderRectangle(int32_t mode, const Rect& rectangle, SettingsRecord& settings, RunState& run, WorkArea& work) {
  const FilterRecord& record = *filterRecord();
  const DepthClass depth = hostDepthClass();
  ImageBuffer* target = mode == kRenderBuffer ? work.renderTarget : nullptr;
  const RenderInput input{rectWidth(run.filterArea), rectHeight(run.filterArea), rectWidth(rectangle),
                          settings.previewZoom, int32_t(8 * depthSampleBytes(depth))};
  if (const int16_t failed = prepareRender(work.renderTables, settings, input); failed != kResultOk) {
    setResult(failed);
    return;
  }
  const bool hdr =
      target ? target->pixelType == kPixelRGBAFloat : mode == kRenderFinal && depth == DepthClass::floatingPoint;
  BandPixelsPool pool{nullptr};
  const RenderBandContext context{
      &work.renderTables,
      &settings,
      CompositeSetup{mode, settings.glue, hdr, record.planes < 3, hasEditableTransparency(record.filterCase)},
      target,
      proxyOf(run),
      &pool,
      mode != kRenderFinal && dispatcher.cancelled};
  JobParameters parameters{};
  parameters.jobRect = rectangle;
  parameters.prepareBand = prepareRenderBand;
  parameters.renderBand = renderBandBody;
  // Only a final render has rows to hand back, so only it asks the host for a block again.
  if (mode == kRenderFinal) parameters.compositeBand = compositeRenderBand;
  parameters.releaseBand = releaseRenderBand;
  parameters.renderContext = &context;
  startProgress(settings, 1);
  setPassNumber(settings, 1);
  RunJobs(kJobRenderBand, parameters);
  if (mode == kRenderFinal) {
    char figures[256];
    describeDispatchTimes(figures, sizeof figures);
    writeDebugText(figures);
  }
  endProgress(settings);
  releaseBandPixelsPool(pool);
}

}  // namespace

void renderSun(int32_t mode) {
  if (!callContext.settings || !callContext.runState || !filterRecord()) return;
  SettingsRecord& settings = *callContext.settings;
  RunState& run = *callContext.runState;
  WorkArea* work = workAreaOf(run);
  if (!work) return;
  const RenderRestore kept = keep(settings, run);
  settings.renderMode = mode;
  Rect rectangle{};
  if (prepareRectangle(mode, settings, run, *work, rectangle)) renderRectangle(mode, rectangle, settings, run, *work);
  putBack(kept, settings, run);
}

void renderIntoBuffer(ImageBuffer* buffer) {
  if (!buffer || !callContext.runState) return;
  WorkArea* work = workAreaOf(*callContext.runState);
  if (!work) return;
  work->renderTarget = buffer;
  renderSun(kRenderBuffer);
}

}  // namespace corvantix
