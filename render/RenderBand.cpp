/*
 * Carries one block of the picture through the steps of a job: take band pixels, copy the input
 * in, render and composite, copy the output back, release. The steps share job.pixels, which
 * prepareRenderBand sets and releaseRenderBand clears. When the context has a target buffer, no
 * band pixels are taken, the copy steps do nothing, and renderBandBody writes straight into the
 * buffer.
 */
#include "render/RenderBand.h"

#include <algorithm>

#include "image/PixelAccess.h"
#include "image/TaskLayout.h"
#include "render/HostBlockView.h"
#include "render/RenderBlock.h"

namespace corvantix {

namespace {

// The parameter carries no type of its own, so it must point to a live RenderBandContext for as
// long as the job runs.
const RenderBandContext& contextOf(const Job& job) {
  return *static_cast<const RenderBandContext*>(job.parameters.renderContext);
}

const ScratchCell* cellRow(const Job& job, int32_t row) { return &scratchCell(job.grid, 0, row); }

// Each colour × 255 truncated; grey previews take the green value.
void writeProxyRow(const ProxyView& proxy, int32_t left, int32_t y, int32_t columns, const RgbaFloat* from) {
  if (!proxy.pixels || y < 0 || y >= proxy.height) return;
  // Clips the row to the proxy: with left = -3 the loop starts at i = 3, which lands in column 0.
  const int32_t first = std::max(0, -left), end = std::min(columns, proxy.width - left);
  const int32_t planes = proxy.planes < 3 ? 1 : 3;
  constexpr float RgbaFloat::*kColours[3] = {&RgbaFloat::red, &RgbaFloat::green, &RgbaFloat::blue};
  for (int32_t p = 0; p < planes; ++p) {
    const float RgbaFloat::*colour = planes == 1 ? &RgbaFloat::green : kColours[p];
    uint8_t* row = proxy.pixels + size_t(p) * size_t(proxy.planeSize) + size_t(y) * size_t(proxy.width);
    // The cast needs a product that fits a byte, so colours must arrive within 0 ... 1.
    for (int32_t i = first; i < end; ++i) row[left + i] = uint8_t(from[i].*colour * 255.0f);
  }
}

void compositeFromCopy(const RenderBandContext& context, const Job& job) {
  const Rect& block = job.layout.block;
  const int32_t columns = block.right - block.left;
  const HostBlockView& view = job.pixels->view;
  // The row buffers hold one tile's width, so a block must not be wider than kTaskTileSize.
  RgbaFloat source[kTaskTileSize], out[kTaskTileSize];
  float maskRow[kTaskTileSize];
  const float* mask = view.mask ? maskRow : nullptr;
  for (int32_t y = block.top; y < block.bottom; ++y) {
    const int32_t row = y - block.top;
    if (mask) readMaskRow(view, row, columns, maskRow);
    // When the row is skipped, source holds no valid pixels, so compositeReadsSource must agree
    // with what compositeRow reads.
    if (compositeReadsSource(context.composite, mask, columns)) readSourceRow(view, row, columns, source);
    compositeRow(context.composite, block.left, y, columns, cellRow(job, row), source, mask, out);
    if (context.composite.renderMode == kRenderFinal)
      writeOutputRow(view, row, columns, out);
    else
      writeProxyRow(context.proxy, block.left, y, columns, out);
  }
}

// Each task reads and writes only its own block of the buffer's level 0.
void compositeIntoBuffer(const RenderBandContext& context, const Job& job) {
  ImageBuffer& target = *context.target;
  const Rect& block = job.layout.block;
  const int32_t columns = block.right - block.left;
  RgbaFloat source[kTaskTileSize], out[kTaskTileSize];
  // There is no mask here, so one answer holds for every row.
  const bool readsSource = compositeReadsSource(context.composite, nullptr, columns);
  for (int32_t y = block.top; y < block.bottom; ++y) {
    if (readsSource)
      for (int32_t i = 0; i < columns; ++i) source[i] = readNormalized(target, 0, block.left + i, y);
    compositeRow(context.composite, block.left, y, columns, cellRow(job, y - block.top), source, nullptr, out);
    for (int32_t i = 0; i < columns; ++i) writeNormalized(target, 0, block.left + i, y, out[i]);
  }
}

}  // namespace

bool prepareRenderBand(Job& job) {
  const RenderBandContext& context = contextOf(job);
  if (context.target) return true;
  const Rect& block = job.layout.block;
  // The last argument is the same test that makes compositeFromCopy write output rows; a preview
  // writes to the proxy instead.
  job.pixels = takeBandPixels(*context.pool, context.host->blockView(), block.right - block.left,
                              block.bottom - block.top, context.composite.renderMode == kRenderFinal);
  return job.pixels != nullptr;
}

void renderBandBody(Job& job) {
  // Without scratch cells there is nowhere to render, so the block is left untouched.
  if (!job.grid.cells) return;
  const RenderBandContext& context = contextOf(job);
  renderBlock(*context.tables, *context.settings, job.layout.block, job.grid.cells);
  // The block has been rendered into the cells by now, but nothing is composited.
  if (context.discard) return;
  if (context.target)
    compositeIntoBuffer(context, job);
  else if (job.pixels)
    compositeFromCopy(context, job);
}

void copyInRenderBand(Job& job) {
  if (job.pixels) copyInputRows(*job.pixels);
}

void compositeRenderBand(Job& job) {
  if (!job.grid.cells || !job.pixels) return;
  // The host's view is fetched again rather than reused from prepareRenderBand, so the rows go to
  // the pixels it reports now.
  job.pixels->host = contextOf(job).host->blockView();
  copyOutputRows(*job.pixels);
}

void releaseRenderBand(Job& job) {
  // job.pixels is null for a target buffer or after a failed take, so returnBandPixels has to
  // accept null.
  returnBandPixels(*contextOf(job).pool, job.pixels);
  job.pixels = nullptr;
}

}  // namespace corvantix
