#include "render/RenderBand.h"

#include "host/HostPixels.h"
#include "image/PixelAccess.h"
#include "render/RenderBlock.h"

namespace {

const RenderBandContext& contextOf(const Job& job) {
  return *static_cast<const RenderBandContext*>(job.parameters.renderContext);
}

RgbaFloat hostSource(int32_t x, int32_t y, const Rect& block) {
  const PixelValue p = readSourcePixel(x, y, block);
  return {p.red, p.green, p.blue, p.alpha};
}

void compositeIntoHost(const RenderBandContext& context, const Job& job) {
  const Rect& block = job.layout.block;
  for (int32_t y = block.top; y < block.bottom; ++y) {
    for (int32_t x = block.left; x < block.right; ++x) {
      const ScratchCell& cell = scratchCell(job.grid, x - block.left, y - block.top);
      const RgbaFloat out = compositePixel(context.composite, x, y, cell, hostSource(x, y, block),
                                           readMaskValue(x, y, block));
      writeOutputPixel(x, y, {out.red, out.green, out.blue, out.alpha}, block);
    }
  }
}

// The host's data at this point belongs to whichever block was requested last, so a buffer
// render reads neither source nor selection from it: the buffer holds the source.
void compositeIntoBuffer(const RenderBandContext& context, const Job& job) {
  ImageBuffer& target = *context.target;
  const Rect& block = job.layout.block;
  for (int32_t y = block.top; y < block.bottom; ++y) {
    for (int32_t x = block.left; x < block.right; ++x) {
      const ScratchCell& cell = scratchCell(job.grid, x - block.left, y - block.top);
      const RgbaFloat out = compositePixel(context.composite, x, y, cell, readNormalized(target, 0, x, y), 1.0f);
      writeNormalized(target, 0, x, y, out);
    }
  }
}

}  // namespace

void renderBandBody(Job& job) {
  if (!job.grid.cells) return;
  const RenderBandContext& context = contextOf(job);
  renderBlock(*context.tables, *context.settings, job.layout.block, job.grid.cells);
}

void compositeRenderBand(Job& job) {
  if (!job.grid.cells) return;
  const RenderBandContext& context = contextOf(job);
  if (context.target)
    compositeIntoBuffer(context, job);
  else
    compositeIntoHost(context, job);
}
