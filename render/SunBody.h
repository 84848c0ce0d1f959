#pragma once

#include <cstdint>

#include "image/Rect.h"
#include "image/TaskLayout.h"
#include "render/FractalNoise.h"
#include "render/PixelFrame.h"
#include "render/RenderTables.h"

namespace corvantix {

// The sun disc: a sphere-mapped lattice-noise texture smeared by swirls ("normal"), a uniform
// disc ("flat") or a black one ("eclipse").

// Average fractalNoise along a segment walked with stride smearStep.
int32_t smearNoise(const RenderTables& tables, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// Texture value 0 ... 255 at texture coordinates (x, y).
int32_t sunTexture(const RenderTables& tables, const RenderFrame& frame, int32_t x, int32_t y);

// The texture values of count points, equal to sunTexture of each; swirled points are pushed
// four at a time.
void sunTextures(const RenderTables& tables, const RenderFrame& frame, const int32_t* x, const int32_t* y,
                 int32_t count, int32_t* textures);

// The most pixels bodyTextures takes at once: a task's row.
constexpr int32_t kBodyTextureRun = kTaskTileSize;

// The texture values of the body pixels (quarterDistance below rsunRim) among up to
// kBodyTextureRun pixels, for bodyLight; entries of other pixels, and of discs without a
// texture, are left as they were.
void bodyTextures(const RenderTables& tables, const RenderFrame& frame, const PixelPosition* pixels, int32_t count,
                  int32_t* textures);

// The pixels of a task's block, row by row kTaskTileSize apart, for blockBodyTextures.
constexpr int32_t kBlockTexturePixels = kTaskTileSize * kTaskTileSize;

// The texture values of the body pixels of a block of at most kTaskTileSize pixels a side at
// once, equal to bodyTextures': the smear walks of a whole block read one grid of the noise.
// textures[(row - top) × kTaskTileSize + column - left]; entries of other pixels are left as
// they were. False (nothing written) where bodyTextures, run by run, is the way: a disc without
// smear or outside the block, or memory short.
bool blockBodyTextures(const RenderTables& tables, const RenderFrame& frame, const Rect& block, int32_t* textures);

// Body light of a pixel with quarterDistance below rsunRim, given its texture value from
// bodyTextures (flat and black discs have none and ignore it).
Light bodyLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel, int32_t texture);

}  // namespace corvantix
