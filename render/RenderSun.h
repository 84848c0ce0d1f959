// The one entry through which the sun is drawn: the final render into the host image, the
// dialog's preview, and renders into the Render target buffer for exports. Calling thread only.
#pragma once

#include <cstdint>

#include "render/RenderHost.h"
#include "render/RenderRun.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

struct ImageBuffer;

// Renders in the given mode (kRenderFinal, kRenderPreview or kRenderBuffer) and puts the user
// settings, renderMode, the pan and the render geometry back afterwards. A cancel or a host
// failure is left in the host result. Mode 2 draws into the work's render target.
void renderSun(int32_t mode, SettingsRecord& settings, RenderRun& run, RenderWork& work, const RenderHost& host);

// The buffer render: makes the buffer the render target, loads the source image into it, then
// renders the sun into it. Nothing happens without a buffer.
void renderIntoBuffer(ImageBuffer* buffer, SettingsRecord& settings, RenderRun& run, RenderWork& work,
                      const RenderHost& host);

}  // namespace corvantix
