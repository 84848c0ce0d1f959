#include "export/PsdExport.h"

#include <string>

#include "export/PsdFile.h"
#include "image/RectHelpers.h"
#include "render/HostState.h"
#include "render/RenderSun.h"

namespace corvantix {

namespace {

// What painting the layer renders with: the export's host counts the finished layers.
struct LayerRender {
  SettingsRecord& settings;
  RenderRun& run;
  RenderWork& work;
  const RenderHost& host;
};

void paintRenderedLayer(ImageBuffer& target, void* context) {
  const LayerRender& layer = *static_cast<const LayerRender*>(context);
  renderIntoBuffer(&target, layer.settings, layer.run, layer.work, layer.host);
}

}  // namespace

int runPsdExport(const char* path, ShowProgressText showProgressText, SettingsRecord& settings, RenderRun& run,
                 RenderWork& work, const RenderHost& host) {
  const HostState kept = saveHostState(settings, run, host);
  settings.renderMode = kRenderBuffer;
  settings.previewZoom = 1;
  const HostImage image = host.image();
  const PsdExportSettings exportSettings = psdExportSettingsFor(rectWidth(run.filterArea), rectHeight(run.filterArea),
                                                                int32_t(8 * depthSampleBytes(image.depth)));
  // Layers finished so far: the progress window counts them into its percentage.
  int32_t completedLayers = 0;
  RenderHost exportHost = host;
  exportHost.jobs.showProgressText = showProgressText;
  exportHost.jobs.completedLayers = &completedLayers;
  LayerRender layer{settings, run, work, exportHost};

  int result = kPsdFileNotOpened;
  FileHandle file;
  std::string temporaryPath;
  if (openFileBeside(path, file, temporaryPath)) {
    const PsdSources sources{&settings, image.colourProfile, image.colourProfileSize, currentUtcDate(),
                             PsdLayerSource{paintRenderedLayer, &layer, &completedLayers}};
    result = writePsdFile(file, exportSettings, sources);
    if (result == 0 && !replaceFile(temporaryPath.c_str(), path)) result = kPsdNotWritten;
    if (result != 0) removeFile(temporaryPath.c_str());
  }

  // The buffer is gone: the work must not keep pointing at it.
  work.renderTarget = nullptr;
  restoreHostState(kept, settings, run, host);
  return result;
}

}  // namespace corvantix
