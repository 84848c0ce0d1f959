/*
 * Readies a run: locks or creates the handles, lowers the host's memory limit, and gives the
 * settings and run state their starting values. The result is tested right after the handles,
 * because the later steps use the settings and run state unchecked.
 */
#include <algorithm>

#include "host/CallContext.h"
#include "host/FilterPhases.h"
#include "host/HostRects.h"
#include "host/ProcessRandom.h"
#include "host/RunState.h"
#include "host/RunStateLifecycle.h"
#include "render/RenderArea.h"
#include "settings/SettingsDefaults.h"

namespace corvantix {

namespace {

// The host need keep no more memory for us than two reduced copies of a 256 x 256 block.
void lowerMaxSpace(FilterRecord& record, const Rect& filterRect) {
  const int32_t width = std::min(rectWidth(filterRect), 256);
  const int32_t height = std::min(rectHeight(filterRect), 256);
  const int32_t planes = record.planes + (record.haveMask ? 1 : 0);
  // A 256 x 256 block with three planes and a mask gives 2 * 256 * 256 * 4 = 524288. Negative
  // sizes count as zero, and the limit is only lowered, not raised.
  const int64_t wanted = 2LL * std::max(width, 0) * std::max(height, 0) * std::max(planes, 0);
  if (record.maxSpace > wanted) record.maxSpace = int32_t(wanted);
}

void prepareRun(RunState& run, SettingsRecord& settings) {
  RenderRun& render = run.render;
  render.filterArea = getFilterRect();
  setRenderGeometry(render, render.filterArea, render.filterArea);
  settings.xCenterPixel = render.filterWidth / 2;
  settings.yCenterPixel = render.filterHeight / 2;
  settings.panX = settings.panY = 0;
  settings.passCount = 1;
  settings.passNumber = 0;
  settings.dragControl = -1;
  run.dialogOpen = 0;
  seedRandomFromClock(processRandom);
}

}  // namespace

void runPrepare() {
  FilterRecord& record = *filterRecord();
  // If either handle is missing, ensureHandles creates it and also resets part of the run state,
  // which plain locking leaves as it was.
  if (record.parameters && *callContext.dataSlot)
    lockHandles();
  else
    ensureHandles();
  if (currentResult() != kPiNoError) return;
  record.bufferSpace = 0;
  lowerMaxSpace(record, getFilterRect());
  prepareSettings(*callContext.settings);
  // This comes second so that its centre, pan and pass values replace any that prepareSettings has
  // set.
  prepareRun(*callContext.runState, *callContext.settings);
}

}  // namespace corvantix
