#include "export/PsdExport.h"

#include "export/PsdFile.h"
#include "host/CallContext.h"
#include "host/HostPixels.h"
#include "host/HostState.h"
#include "host/RunState.h"
#include "image/JobServices.h"
#include "image/RectHelpers.h"
#include "render/RenderSun.h"

namespace corvantix {

namespace {

// Layers finished so far: the progress window counts them into its percentage.
int32_t completedLayers = 0;

int32_t hostBitsPerChannel() {
  switch (hostDepthClass()) {
    case DepthClass::sixteenBit: return 16;
    case DepthClass::floatingPoint: return 32;
    case DepthClass::eightBit: break;
  }
  return 8;
}

void paintRenderedLayer(ImageBuffer& target, void*) { renderIntoBuffer(&target); }

}  // namespace

int runPsdExport(const char* path, ShowProgressText showProgressText) {
  if (!callContext.settings || !callContext.runState || !filterRecord()) return kPsdFileNotOpened;
  SettingsRecord& settings = *callContext.settings;
  RunState& run = *callContext.runState;
  const FilterRecord& record = *filterRecord();
  const HostState kept = saveHostState();
  const JobServices keptServices = jobServices;
  settings.renderMode = kRenderBuffer;
  settings.previewZoom = 1;
  const PsdExportSettings exportSettings =
      psdExportSettingsFor(rectWidth(run.filterArea), rectHeight(run.filterArea), hostBitsPerChannel());
  completedLayers = 0;
  jobServices.showProgressText = showProgressText;
  jobServices.completedLayers = &completedLayers;

  int result = kPsdFileNotOpened;
  FileHandle file;
  if (openFileForWriting(path, LinkPolicy::follow, file)) {
    const PsdSources sources{&settings, record.iccProfileData, record.iccProfileSize, currentUtcDate(),
                             PsdLayerSource{paintRenderedLayer, nullptr, &completedLayers}};
    result = writePsdFile(file, exportSettings, sources);
  }

  // The buffer is gone: the work area must not keep pointing at it.
  if (WorkArea* work = workAreaOf(run)) work->renderTarget = nullptr;
  jobServices.showProgressText = keptServices.showProgressText;
  jobServices.completedLayers = keptServices.completedLayers;
  restoreHostState(kept);
  return result;
}

}  // namespace corvantix
