// The filter's result as a layer of its own, so the user's layer is left as it was.
#pragma once

#include <gegl.h>
#include <libgimp/gimp.h>

#include <string>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

inline constexpr char kResultLayerName[] = "Corvantix";

// The document as a new layer named kResultLayerName over `area` of the image, in the image's
// precision and in the given mode, just above `above` (a layer, or the layer of a mask; else
// at the top), as one undo step. False and GIMP's message when any step failed.
bool addResultLayer(gint32 image, gint32 above, const GeglRectangle& area, GimpLayerMode mode,
                    const EngineDocument& document, std::string& error);

}  // namespace corvantix::hosts
