// The one entry through which the sun is drawn: the final render into the host image, the
// dialog's preview, and renders into the Render target buffer for exports. Calling thread only.
#pragma once

#include <cstdint>

namespace corvantix {

struct ImageBuffer;

// Renders in the given mode (kRenderFinal, kRenderPreview or kRenderBuffer) and puts the user
// settings, renderMode, the pan and the render geometry back afterwards. A cancel or a host
// failure is left in the host result. Mode 2 draws into the work area's render target.
void renderSun(int32_t mode);

// The buffer render: loads the source image into the buffer, then renders the sun into it.
// Nothing happens without a buffer.
void renderIntoBuffer(ImageBuffer* buffer);

}  // namespace corvantix
