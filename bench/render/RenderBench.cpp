// renderBlock per component on 128 × 128 blocks of a 4000 × 3000 image (the "per_pixel" counter
// is the time per pixel), the heaviest block of a fit-zoom preview, and prepareRender for the
// same image.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "image/Rect.h"
#include "image/ScratchCell.h"
#include "render/RenderBlock.h"
#include "render/RenderTables.h"
#include "settings/SettingsDefaults.h"

namespace corvantix {

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000, kBlock = 128;

SettingsRecord defaults() {
  SettingsRecord settings{};
  prepareSettings(settings);
  return settings;
}

// Everything but the component under test switched off.
SettingsRecord only(void (*enable)(SettingsRecord&)) {
  SettingsRecord settings = defaults();
  settings.spikeCount = 0;
  settings.flareCount = 0;
  settings.haloRadius = 0;
  settings.bowRadius = 0;
  settings.bowWidth = 0;
  enable(settings);
  return settings;
}

// The sun sits at (2600, 1500) with a radius of 432 pixels.
void renderBlocks(benchmark::State& state, const SettingsRecord& settings, Rect block) {
  RenderTables* tables = new RenderTables{};
  prepareRender(*tables, settings, RenderInput{kWidth, kHeight, kWidth, 1, 16});
  std::vector<ScratchCell> grid((kBlock + 2) * (kBlock + 2));
  for (auto _ : state) {
    renderBlock(*tables, settings, block, grid.data());
    benchmark::DoNotOptimize(grid.data());
  }
  state.counters["per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * kBlock,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  releaseRenderTables(*tables);
  delete tables;
}

constexpr Rect kInsideSun{1436, 2536, 1436 + kBlock, 2536 + kBlock};
constexpr Rect kOutsideSun{1436, 3100, 1436 + kBlock, 3100 + kBlock};
constexpr Rect kAcrossRim{1436, 2960, 1436 + kBlock, 2960 + kBlock};

void BM_DefaultsAcrossRim(benchmark::State& state) { renderBlocks(state, defaults(), kAcrossRim); }
void BM_DefaultsOutside(benchmark::State& state) { renderBlocks(state, defaults(), kOutsideSun); }

void BM_SpikesOnly255(benchmark::State& state) {
  renderBlocks(state, only([](SettingsRecord& s) { s.spikeCount = 255; }), kOutsideSun);
}

void BM_FlaresOnly100(benchmark::State& state) {
  renderBlocks(state, only([](SettingsRecord& s) { s.flareCount = 100; }), kOutsideSun);
}

void BM_HaloAndBow(benchmark::State& state) {
  renderBlocks(state, only([](SettingsRecord& s) {
                 s.haloRadius = 67;
                 s.bowRadius = 50;
                 s.bowWidth = 72;
               }),
               kOutsideSun);
}

void BM_BodyVorticesAndMonopolesFullSmear(benchmark::State& state) {
  renderBlocks(state, only([](SettingsRecord& s) {
                 s.vortices = 1;
                 s.monopoles = 1;
                 s.sunSmear = 100;
               }),
               kInsideSun);
}

// The costliest body a user can pick: the largest sun, full smear, 100 swirls of the largest
// size, the coarsest detail; its time goes to the smear walk.
SettingsRecord costliestBody(SettingsRecord settings) {
  settings.sunRadius = 100;
  settings.sunSmear = 100;
  settings.sunSwirlCount = 100;
  settings.sunSwirlSize = 100;
  settings.sunDetail = 0;
  return settings;
}

void BM_BodyCostliestSettings(benchmark::State& state) {
  renderBlocks(state, only([](SettingsRecord& s) { s = costliestBody(s); }), kInsideSun);
}

// The body at the dialog's maxima (smear, swirl size and count, both swirl kinds, detail,
// radius 80): the finest noise along the longest walks.
void BM_BodyDialogMaxima(benchmark::State& state) {
  renderBlocks(state, only([](SettingsRecord& s) {
                 s.sunSmear = s.sunSwirlSize = s.sunSwirlCount = s.sunDetail = 100;
                 s.vortices = s.monopoles = 1;
                 s.sunRadius = 80;
               }),
               kInsideSun);
}

void BM_BodyPlainNoise(benchmark::State& state) {
  renderBlocks(state, only([](SettingsRecord& s) { s.vortices = s.monopoles = 0; }), kInsideSun);
}

// A fit-zoom preview (zoom 8, 500 x 375) runs 12 tasks on as many processors, so it takes as
// long as its heaviest block: this one, where the body, its swirls and the flares overlap.
// With an argument N it is rendered on N threads at once (the time is the slowest), which
// shows how much a processor slows down while the others render too.
constexpr Rect kPreviewHeaviestBlock{128, 256, 128 + kBlock, 256 + kBlock};

RenderTables* previewTables(SettingsRecord& settings) {
  settings.previewZoom = 8;
  RenderTables* tables = new RenderTables{};
  prepareRender(*tables, settings, RenderInput{kWidth, kHeight, kWidth / 8, 8, 8});
  return tables;
}

void BM_PreviewHeaviestBlock(benchmark::State& state) {
  SettingsRecord settings = defaults();
  RenderTables* tables = previewTables(settings);
  std::vector<ScratchCell> grid((kBlock + 2) * (kBlock + 2));
  for (auto _ : state) {
    renderBlock(*tables, settings, kPreviewHeaviestBlock, grid.data());
    benchmark::DoNotOptimize(grid.data());
  }
  releaseRenderTables(*tables);
  delete tables;
}

void BM_PreviewHeaviestBlockOnThreads(benchmark::State& state) {
  SettingsRecord settings = defaults();
  RenderTables* tables = previewTables(settings);
  const auto threads = size_t(state.range(0));
  std::vector<std::vector<ScratchCell>> grids(threads, std::vector<ScratchCell>((kBlock + 2) * (kBlock + 2)));
  for (auto _ : state) {
    std::vector<std::thread> running;
    for (auto& grid : grids)
      running.emplace_back([&] { renderBlock(*tables, settings, kPreviewHeaviestBlock, grid.data()); });
    for (std::thread& thread : running) thread.join();
  }
  releaseRenderTables(*tables);
  delete tables;
}

void BM_PrepareRender4000x3000(benchmark::State& state) {
  const SettingsRecord settings = defaults();
  RenderTables* tables = new RenderTables{};
  for (auto _ : state) {
    prepareRender(*tables, settings, RenderInput{kWidth, kHeight, kWidth, 1, 16});
    benchmark::DoNotOptimize(tables->noiseBytes);
  }
  releaseRenderTables(*tables);
  delete tables;
}

}  // namespace

BENCHMARK(BM_DefaultsAcrossRim);
BENCHMARK(BM_DefaultsOutside);
BENCHMARK(BM_SpikesOnly255);
BENCHMARK(BM_FlaresOnly100);
BENCHMARK(BM_HaloAndBow);
BENCHMARK(BM_BodyVorticesAndMonopolesFullSmear);
BENCHMARK(BM_BodyCostliestSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyDialogMaxima)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyPlainNoise);
BENCHMARK(BM_PreviewHeaviestBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewHeaviestBlockOnThreads)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrepareRender4000x3000)->Unit(benchmark::kMicrosecond);

}  // namespace corvantix
