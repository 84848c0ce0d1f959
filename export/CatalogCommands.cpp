/*
 * Writes a catalog page and opens it. For the memory dots, the page writer gets renderDotPicture
 * as a callback with a DotRender as its context, and each call borrows the dialog's live settings,
 * thumbnail and render state for one picture before putting them back.
 */
#include "export/CatalogCommands.h"

#include "export/CatalogJpeg.h"
#include "export/MemoryDotsPage.h"
#include "export/PresetsPage.h"
#include "image/RectHelpers.h"
#include "platform/ShellOpen.h"
#include "render/HostState.h"
#include "render/RenderSun.h"

namespace corvantix {

namespace {

// What every dot's picture is rendered with.
struct DotRender {
  PictureSize size;
  SettingsRecord& settings;
  ThumbnailTarget thumbnail;
  RenderRun& run;
  RenderWork& work;
  const RenderHost& host;
};

// Takes over the open file: writeCatalogJpeg closes it, or the branch without a buffer does.
void renderDotPicture(int32_t dot, FileHandle file, void* context) {
  const DotRender& render = *static_cast<const DotRender*>(context);
  SettingsRecord& settings = render.settings;
  const HostState kept = saveHostState(settings, render.run, render.host);
  settings.renderMode = kRenderBuffer;
  ImageBuffer* target = newImageBuffer(render.size.width, render.size.height, pixelTypeFor(render.host.image().depth));
  if (target) {
    // The settings and thumbnail in force are parked in the scratch dot, because loading a dot
    // overwrites both.
    saveMemoryDot(kScratchMemoryDot, settings, *render.thumbnail.buffer);
    loadMemoryDot(dot, settings, render.thumbnail);
    // Set again, as the load has just written to the same record.
    settings.renderMode = kRenderBuffer;
    renderIntoBuffer(target, settings, render.run, render.work, render.host);
    // Cleared so that no pointer is left to the buffer destroyed below.
    render.work.renderTarget = nullptr;
    writeCatalogJpeg(file, target);
    loadMemoryDot(kScratchMemoryDot, settings, render.thumbnail);
    destroyImageBuffer(target);
  } else {
    closeFile(file);
  }
  restoreHostState(kept, settings, render.run, render.host);
}

}  // namespace

void presetsPageCommand(const char* sourceFolder, const char* pagePath, ImageBuffer& thumbnail) {
  writePresetsPage(sourceFolder, pagePath, thumbnail);
  shellOpen(pagePath);
}

void memoryDotsPageCommand(const char* pagePath, const bool (&filled)[kMemoryDotCount], SettingsRecord& settings,
                           ThumbnailTarget thumbnail, RenderRun& run, RenderWork& work, const RenderHost& host) {
  DotRender render{
      dotPictureSize(rectWidth(run.filterArea), rectHeight(run.filterArea)), settings, thumbnail, run, work, host};
  writeMemoryDotsPageWith(pagePath, filled, DotPictures{render.size, renderDotPicture, &render});
  shellOpen(pagePath);
}

}  // namespace corvantix
