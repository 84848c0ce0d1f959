// A GIMP drawable as the engine's document and back, through its GEGL buffer.
#pragma once

#include <libgimp/gimp.h>

#include <string>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// The drawable's pixels in the document's depth for the image's precision: 8-bit and 16-bit
// images as their samples are (non-linear, or linear in a linear image), every other
// precision as linear float (values above 1.0 kept). Straight alpha becomes the transparency plane. False and a message
// for a drawable the filter cannot take (indexed).
bool readDrawable(gint32 image, gint32 drawable, EngineDocument& document, std::string& error);

// The document into the drawable's shadow buffer, in the format it was read in; merging is
// the caller's (see SelectionMask.h).
void writeShadow(gint32 image, gint32 drawable, const EngineDocument& document);

}  // namespace corvantix::hosts
