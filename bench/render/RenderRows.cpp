// Renders every n-th band of 128 rows of a 4000 x 3000 RGB 8-bit picture (the middle one of
// each n) on one thread, in the 128 x 128 tasks of a final render, and prints a digest of the
// light: a repeatable workload for callgrind's instruction counts, and a quick check that two
// builds give the same light.
//   render_rows default|worst [BAND_STRIDE]   (1, the default, renders the whole picture)
// "worst" is the body at the dialog's maxima (smear, swirl size and count, monopoles and
// vortices, detail, sun radius 80).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/Rect.h"
#include "image/ScratchCell.h"
#include "render/RenderBlock.h"
#include "render/RenderTables.h"
#include "settings/SettingsDefaults.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000, kBlock = 128;

// FNV-1a over 32-bit words: cheap beside the render it checks.
uint64_t digestOf(uint64_t digest, const void* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, static_cast<const unsigned char*>(words) + 4 * i, 4);
    digest = (digest ^ word) * 1099511628211u;
  }
  return digest;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvantix;
  const bool worst = argc > 1 && std::strcmp(argv[1], "worst") == 0;
  if (argc < 2 || (!worst && std::strcmp(argv[1], "default") != 0)) {
    std::fprintf(stderr, "usage: render_rows default|worst [BAND_STRIDE]\n");
    return 2;
  }
  const int32_t stride = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  SettingsRecord settings{};
  prepareSettings(settings);
  if (worst) {
    settings.sunSmear = settings.sunSwirlSize = settings.sunSwirlCount = settings.sunDetail = 100;
    settings.vortices = settings.monopoles = 1;
    settings.sunRadius = 80;
  }
  auto* tables = new RenderTables{};
  prepareRender(*tables, settings, RenderInput{kWidth, kHeight, kWidth, 1, 8});
  std::vector<ScratchCell> grid((kBlock + 2) * (kBlock + 2));
  static_assert(sizeof(ScratchCell) % 4 == 0);
  uint64_t digest = 14695981039346656037u;
  for (int32_t top = (stride / 2) * kBlock; top < kHeight; top += stride * kBlock) {
    for (int32_t left = 0; left < kWidth; left += kBlock) {
      const Rect block{top, left, std::min(top + kBlock, kHeight), std::min(left + kBlock, kWidth)};
      renderBlock(*tables, settings, block, grid.data());
      for (int32_t row = 1; row <= block.bottom - block.top; ++row) {
        const ScratchCell* cells = grid.data() + row * (kBlock + 2) + 1;
        digest = digestOf(digest, cells, size_t(block.right - block.left) * sizeof(ScratchCell) / 4);
      }
    }
  }
  std::printf("%016llx\n", static_cast<unsigned long long>(digest));
  releaseRenderTables(*tables);
  delete tables;
  return 0;
}
