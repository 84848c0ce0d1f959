// A GIMP drawable as the engine's document and back, through its GEGL buffer.
#pragma once

#include <libgimp/gimp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// The drawable's pixels in the document's depth for the image's precision: 8-bit and 16-bit
// images as their samples are (non-linear, or linear in a linear image), every other
// precision as linear float (values above 1.0 kept). Straight alpha becomes the transparency
// plane. A 16-bit drawable's own samples are kept in `original`. False and a message for a
// drawable the filter cannot take (indexed) or GIMP cannot give.
bool readDrawable(gint32 image, gint32 drawable, EngineDocument& document, std::vector<uint16_t>& original,
                  std::string& error);
// Whether the filter takes the drawable's kind of pixels; false and why not (indexed).
bool filterTakes(gint32 drawable, std::string& error);

// The format readDrawable reads the drawable in, and the document goes back in.
const Babl* drawableFormat(gint32 image, gint32 drawable);

// The document's rows [top, bottom) as they go back into the drawable, in drawableFormat. Where a
// 16-bit sample is what reading made of the original, the original goes back, so what the filter
// leaves alone keeps its lowest bit.
void drawableRows(const EngineDocument& document, const std::vector<uint16_t>& original, int32_t top, int32_t bottom,
                  std::vector<uint8_t>& bytes);

// The whole document into the drawable's shadow buffer at once, as drawableRows gives it;
// merging is the caller's (see SelectionMask.h). The in-place filter streams its rows instead.
bool writeShadow(gint32 image, gint32 drawable, const EngineDocument& document, const std::vector<uint16_t>& original,
                 std::string& error);

// Whether readDrawable gives the image's drawables as linear float.
bool readsAsFloat(gint32 image);

// An empty document of this size in the depth readDrawable gives the image's drawables: every
// sample 0, so a transparent picture when it has alpha.
EngineDocument emptyDocument(gint32 image, int32_t width, int32_t height, bool colour, bool alpha);

// The document into a new layer's own buffer, in the format readDrawable reads the layer in.
bool writeLayer(gint32 image, gint32 layer, const EngineDocument& document, std::string& error);

}  // namespace corvantix::hosts
