#pragma once

#include <cstdint>

namespace corvantix {

// Where a render goes; the dispatcher polls cancel and reports progress by it.
enum RenderMode : int32_t {
  kRenderFinal = 0,    // into the host image
  kRenderPreview = 1,  // into the dialog's 8-bit preview
  kRenderBuffer = 2,   // into the Render target buffer
};

}  // namespace corvantix
