#include "export/CatalogCommands.h"

#include "export/CatalogJpeg.h"
#include "export/MemoryDotsPage.h"
#include "export/PresetsPage.h"
#include "export/PsdExportSettings.h"
#include "host/CallContext.h"
#include "host/HostPixels.h"
#include "host/HostState.h"
#include "host/RunState.h"
#include "image/RectHelpers.h"
#include "platform/ShellOpen.h"
#include "render/RenderSun.h"

namespace corvantix {

namespace {

PixelType hostPixelType() {
  switch (hostDepthClass()) {
    case DepthClass::sixteenBit: return kPixelRGBA16;
    case DepthClass::floatingPoint: return kPixelRGBAFloat;
    case DepthClass::eightBit: break;
  }
  return kPixelRGBA8;
}

ThumbnailTarget runThumbnail(RunState& run) {
  return ThumbnailTarget{&run.thumbnail, &run.loadedThumbnailWidth, &run.loadedThumbnailHeight};
}

void renderDotPicture(int32_t dot, FileHandle file, void* context) {
  const PictureSize size = *static_cast<const PictureSize*>(context);
  SettingsRecord& settings = *callContext.settings;
  RunState& run = *callContext.runState;
  const HostState kept = saveHostState();
  settings.renderMode = kRenderBuffer;
  ImageBuffer* target = newImageBuffer(size.width, size.height, hostPixelType());
  if (target) {
    saveMemoryDot(kScratchMemoryDot, settings, run.thumbnail);
    loadMemoryDot(dot, settings, runThumbnail(run));
    settings.renderMode = kRenderBuffer;
    renderIntoBuffer(target);
    if (WorkArea* work = workAreaOf(run)) work->renderTarget = nullptr;
    writeCatalogJpeg(file, target);
    loadMemoryDot(kScratchMemoryDot, settings, runThumbnail(run));
    destroyImageBuffer(target);
  } else {
    closeFile(file);
  }
  restoreHostState(kept);
}

}  // namespace

void presetsPageCommand(const char* sourceFolder, const char* pagePath) {
  if (!callContext.runState) return;
  writePresetsPage(sourceFolder, pagePath, callContext.runState->thumbnail);
  shellOpen(pagePath);
}

void memoryDotsPageCommand(const char* pagePath, const bool (&filled)[kMemoryDotCount]) {
  if (!callContext.settings || !callContext.runState) return;
  const RunState& run = *callContext.runState;
  PictureSize size = dotPictureSize(rectWidth(run.filterArea), rectHeight(run.filterArea));
  writeMemoryDotsPageWith(pagePath, filled, DotPictures{size, renderDotPicture, &size});
  shellOpen(pagePath);
}

}  // namespace corvantix
