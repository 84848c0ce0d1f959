// Pyramid building, resampling to a thumbnail, and the dispatcher's own cost, over a
// 4000 x 3000 image. Thread counts follow the processors the process may use, so a run
// under `taskset -c 0` gives the one-thread figures.
#include <benchmark/benchmark.h>

#include "image/Dispatcher.h"
#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"
#include "image/Pyramid.h"
#include "image/Resample.h"
#include "platform/ProcessorCount.h"

namespace corvantix {

namespace {
constexpr int32_t kWidth = 4000, kHeight = 3000;

ImageBuffer* patternedBuffer(PixelType type) {
  ImageBuffer* buffer = newImageBuffer(kWidth, kHeight, type);
  if (!buffer) return nullptr;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const float v = float((x * 7 + y * 13) % 256) / 255.0f;
      writeNormalized(*buffer, 0, x, y, RgbaFloat{v, 1.0f - v, 0.5f, 1.0f});
    }
  return buffer;
}

void reportRate(benchmark::State& state, double pixelsPerIteration) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(pixelsPerIteration * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = double(processorCount());
}

void BM_BuildPyramid(benchmark::State& state) {
  ImageBuffer* buffer = patternedBuffer(PixelType(state.range(0)));
  if (!buffer) return state.SkipWithError("out of memory");
  for (auto _ : state) benchmark::DoNotOptimize(buildPyramid(*buffer));
  reportRate(state, double(kWidth) * kHeight);
  destroyImageBuffer(buffer);
}
BENCHMARK(BM_BuildPyramid)
    ->ArgName("pixelType")
    ->Arg(kPixelRGBA8)
    ->Arg(kPixelRGBA16)
    ->Arg(kPixelRGBAFloat)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ResampleToThumbnail(benchmark::State& state) {
  ImageBuffer* source = patternedBuffer(kPixelRGBA8);
  ImageBuffer* thumbnail = newImageBuffer(128, 128, kPixelRGBA8);
  if (!source || !thumbnail || buildPyramid(*source) != kPiNoError) return state.SkipWithError("out of memory");
  for (auto _ : state) benchmark::DoNotOptimize(resampleImageBuffer(*source, *thumbnail));
  reportRate(state, double(kWidth) * kHeight);
  destroyImageBuffer(thumbnail);
  destroyImageBuffer(source);
}
BENCHMARK(BM_ResampleToThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// Render bands of a preview with no host, whose body and composite do nothing: threads,
// events, Jobs and grids.
void BM_DispatchEmptyTasks(benchmark::State& state) {
  JobParameters parameters{};
  parameters.jobRect = Rect{0, 0, kHeight, kWidth};
  parameters.renderMode = kRenderPreview;
  for (auto _ : state) benchmark::DoNotOptimize(RunJobs(kJobRenderBand, parameters, JobServices{}));
  const double tasks = double((kWidth + 127) / 128) * double((kHeight + 127) / 128);
  state.counters["tasks"] = tasks;
  state.counters["us/task"] =
      benchmark::Counter(tasks * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchEmptyTasks)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

}  // namespace corvantix
