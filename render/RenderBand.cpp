#include "render/RenderBand.h"

#include "host/HostPixels.h"
#include "image/PixelAccess.h"
#include "image/TaskLayout.h"
#include "render/HostBlockView.h"
#include "render/RenderBlock.h"

namespace {

const RenderBandContext& contextOf(const Job& job) {
  return *static_cast<const RenderBandContext*>(job.parameters.renderContext);
}

// One row of the block: cell light is already conditioned by the task.
void blendRow(const RenderBandContext& context, const Job& job, int32_t y, const RgbaFloat* source, const float* mask,
              RgbaFloat* out) {
  const Rect& block = job.layout.block;
  for (int32_t x = block.left; x < block.right; ++x) {
    const int32_t i = x - block.left;
    const ScratchCell& cell = scratchCell(job.grid, i, y - block.top);
    const RenderLight& l = cell.renderLight;
    out[i] = blendConditioned(context.composite, x, y, {l.red, l.green, l.blue, l.unit}, cell.rim.rimWeight, source[i],
                              mask[i]);
  }
}

void compositeIntoHost(const RenderBandContext& context, const Job& job) {
  const Rect& block = job.layout.block;
  const int32_t columns = block.right - block.left;
  const HostBlockView view = hostBlockView();
  RgbaFloat source[kTaskTileSize], out[kTaskTileSize];
  float mask[kTaskTileSize];
  for (int32_t y = block.top; y < block.bottom; ++y) {
    const int32_t row = y - block.top;
    readSourceRow(view, row, columns, source);
    readMaskRow(view, row, columns, mask);
    blendRow(context, job, y, source, mask, out);
    if (context.composite.renderMode == kRenderFinal) {
      writeOutputRow(view, row, columns, out);
    } else {
      for (int32_t i = 0; i < columns; ++i)
        writeOutputPixel(block.left + i, y, {out[i].red, out[i].green, out[i].blue, out[i].alpha}, block);
    }
  }
}

// The host's data at this point belongs to whichever block was requested last, so a buffer
// render reads neither source nor selection from it: the buffer holds the source.
void compositeIntoBuffer(const RenderBandContext& context, const Job& job) {
  ImageBuffer& target = *context.target;
  const Rect& block = job.layout.block;
  const int32_t columns = block.right - block.left;
  RgbaFloat source[kTaskTileSize], out[kTaskTileSize];
  float mask[kTaskTileSize];
  for (float& m : mask) m = 1.0f;
  for (int32_t y = block.top; y < block.bottom; ++y) {
    for (int32_t i = 0; i < columns; ++i) source[i] = readNormalized(target, 0, block.left + i, y);
    blendRow(context, job, y, source, mask, out);
    for (int32_t i = 0; i < columns; ++i) writeNormalized(target, 0, block.left + i, y, out[i]);
  }
}

void conditionCells(const RenderBandContext& context, Job& job) {
  const Rect& block = job.layout.block;
  for (int32_t y = 0; y < block.bottom - block.top; ++y) {
    for (int32_t x = 0; x < block.right - block.left; ++x) {
      RenderLight& light = scratchCell(job.grid, x, y).renderLight;
      const RgbaFloat conditioned = conditionLight(context.composite, light);
      light = {conditioned.red, conditioned.green, conditioned.blue, conditioned.alpha};
    }
  }
}

}  // namespace

void renderBandBody(Job& job) {
  if (!job.grid.cells) return;
  const RenderBandContext& context = contextOf(job);
  renderBlock(*context.tables, *context.settings, job.layout.block, job.grid.cells);
  conditionCells(context, job);
}

void compositeRenderBand(Job& job) {
  if (!job.grid.cells) return;
  const RenderBandContext& context = contextOf(job);
  if (context.target)
    compositeIntoBuffer(context, job);
  else
    compositeIntoHost(context, job);
}
