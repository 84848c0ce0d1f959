#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/entries/FuzzTargets.h"
#include "fuzz/entries/RenderBytes.h"
#include "render/RenderBlock.h"

namespace corvantix::hosts {

namespace {

constexpr const char* kName = "render";
constexpr int32_t kImageSide = 64;

bool sameBytes(const ScratchCell& a, const ScratchCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Light is integer light over the unit, so always finite; the rim weight counts quarter pixels
// into the rim, 4 outside the disc.
bool plausible(const ScratchCell& cell) {
  const RenderLight& light = cell.renderLight;
  return std::isfinite(light.red) && std::isfinite(light.green) && std::isfinite(light.blue) &&
         std::isfinite(light.unit) && cell.rim.rimWeight >= 0 && cell.rim.rimWeight <= 4;
}

}  // namespace

// A final render or a reduced preview of a 64 × 64 image: the render rectangle is the image
// divided by the zoom, as the driver sizes it, rendered as one task.
void fuzzRender(FuzzInput input) {
  const FuzzRenderRun run = decodeRenderRun(input);
  const int32_t zoom = run.settings.previewZoom < 1 ? 1 : run.settings.previewZoom;
  const int32_t side = zoom >= kImageSide ? 1 : (kImageSide + zoom - 1) / zoom;

  static RenderTables tables{};  // large; kept between inputs as the run state keeps it
  const int16_t prepared =
      prepareRender(tables, run.settings, RenderInput{kImageSide, kImageSide, side, zoom, run.depthBits});
  fuzzCheck(prepared == kResultOk || prepared == kResultLensFailed, kName, "unexpected preparation result");

  ScratchCell margin;
  std::memset(&margin, 0x5A, sizeof margin);
  const int32_t gridSide = side + 2;
  std::vector<ScratchCell> grid(std::size_t(gridSide) * std::size_t(gridSide), margin);
  renderBlock(tables, run.settings, Rect{0, 0, side, side}, grid.data());

  for (int32_t y = 0; y < gridSide; ++y) {
    for (int32_t x = 0; x < gridSide; ++x) {
      const bool inMargin = x == 0 || y == 0 || x == gridSide - 1 || y == gridSide - 1;
      const ScratchCell& cell = grid[std::size_t(y) * std::size_t(gridSide) + std::size_t(x)];
      if (inMargin)
        fuzzCheck(sameBytes(cell, margin), kName, "the margin was written");
      else
        fuzzCheck(plausible(cell), kName, "a pixel's light is not finite or its rim weight is outside 0 ... 4");
    }
  }
}

}  // namespace corvantix::hosts
