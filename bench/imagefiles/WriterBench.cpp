// Writing a 4000 x 3000 picture in each format and compression, as `apply` writes its result,
// and reading it back, as `apply` reads its input; a grain over gradients, so that it compresses
// like a photograph. The figure to set beside other writers (oiiotool for OpenEXR) is the wall
// time per file; run under `taskset -c 0,1` for two processors. CORVANTIX_BENCH_PICTURES, a list
// of files separated by ':', adds the reading of each (as `apply` reads its input).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "hosts/engine/Engine.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

namespace {

// Two timed loops, one over writeImageFile and one over readImageFile, share a synthetic picture
// that is built once per sample depth and then kept. BM_Write rewrites one temporary file per
// iteration and afterwards reports its size, while BM_Read writes its file once and then only
// reads. Files named in the environment are registered while the program's statics are
// initialised, ahead of the fixed list at the end. Picture building, size lookup and file removal
// stay outside the timed loops.
constexpr int32_t kWidth = 4000, kHeight = 3000;

// An integer hash, not a running generator: the same input gives the same grain, so file sizes can
// be compared between runs.
uint32_t grain(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  return x ^ (x >> 16);
}

// Each sample a gradient plus a little noise, as a fraction of full scale.
double sampleAt(int32_t x, int32_t y, int plane) {
  // The sum stays below 2.4, so dividing by 2.6 and adding at most 0.0999 of noise peaks near
  // 0.93. The conversions to integer samples therefore cannot overflow: the largest 8-bit sample
  // is 237.
  const double gradient = (double(x) / kWidth + double(y) / kHeight + plane * 0.2) / 2.6;
  // Four hash inputs per pixel leave each plane its own value; the largest, about 48 million, fits
  // 32 bits.
  return gradient * 0.9 + double(grain(uint32_t(y * kWidth + x) * 4u + uint32_t(plane)) % 1000) / 1000.0 * 0.1;
}

const EngineDocument& picture(int16_t mode) {
  // One slot per depth, filled on first use and held until exit. Callers get a reference into it,
  // and any mode other than the first two lands in the float slot.
  static EngineDocument made[3];
  EngineDocument& document = made[mode == kPiModeRgb ? 0 : mode == kPiModeRgb48 ? 1 : 2];
  if (!document.pixels.empty()) return document;
  document = makeDocument(kWidth, kHeight, mode);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      for (int plane = 0; plane < 3; ++plane) {
        const double value = sampleAt(x, y, plane);
        // Counts samples, not bytes, with three interleaved planes and no row padding. Plane 2 of
        // pixel (1, 0) is sample 5, hence byte 10 at 16 bits and byte 20 as float.
        const size_t at = (size_t(y) * kWidth + size_t(x)) * 3 + size_t(plane);
        if (mode == kPiModeRgb) {
          document.pixels[at] = uint8_t(value * 255);
        } else if (mode == kPiModeRgb48) {
          // Full scale at 16 bits is 32768 here, not 65535.
          const uint16_t sample = uint16_t(value * 32768);
          std::memcpy(&document.pixels[at * 2], &sample, sizeof sample);
        } else {
          const float sample = float(value);
          std::memcpy(&document.pixels[at * 4], &sample, sizeof sample);
        }
      }
  return document;
}

void BM_Write(benchmark::State& state, const char* extension, int16_t mode, ImageCompression compression) {
  const EngineDocument& document = picture(mode);
  const std::string path = "/tmp/corvantix-writer-bench-" + std::to_string(::getpid()) + "." + extension;
  WriteOptions options;
  options.compression = compression;
  std::string error;
  for (auto _ : state)
    if (!writeImageFile(path, document, error, options)) return state.SkipWithError(error.c_str());
  FILE* file = std::fopen(path.c_str(), "rb");
  // Size of the last file written, in units of a million bytes.
  if (file && std::fseek(file, 0, SEEK_END) == 0) state.counters["file_MB"] = double(std::ftell(file)) / 1e6;
  if (file) std::fclose(file);
  ::unlink(path.c_str());
}

void BM_Read(benchmark::State& state, const char* extension, int16_t mode) {
  const std::string path = "/tmp/corvantix-reader-bench-" + std::to_string(::getpid()) + "." + extension;
  std::string error;
  if (!writeImageFile(path, picture(mode), error)) return state.SkipWithError(error.c_str());
  EngineDocument document;
  // A failed read leaves by break rather than return, so that the file is still removed; the text
  // in error then marks the run as failed.
  for (auto _ : state)
    if (!readImageFile(path, document, error)) break;
  ::unlink(path.c_str());
  if (!error.empty()) state.SkipWithError(error.c_str());
}

void BM_ReadGiven(benchmark::State& state, const std::string& path) {
  EngineDocument document;
  PictureDetails details;
  std::string error;
  for (auto _ : state)
    if (!readImageFile(path, document, error, {}, &details)) return state.SkipWithError(error.c_str());
}

// The value is unused: initialising it runs the registration before main. Empty entries are
// skipped, so "a.png::b.png" adds two benchmarks.
const bool givenPicturesRegistered = [] {
  const char* given = std::getenv("CORVANTIX_BENCH_PICTURES");
  std::istringstream paths(given ? given : "");
  for (std::string path; std::getline(paths, path, ':');)
    if (!path.empty())
      benchmark::RegisterBenchmark(("BM_ReadGiven/" + path).c_str(), BM_ReadGiven, path)->Unit(benchmark::kMillisecond);
  return true;
}();

BENCHMARK_CAPTURE(BM_Read, png_8, "png", kPiModeRgb)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, png_16, "png", kPiModeRgb48)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, tif_8, "tif", kPiModeRgb)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, tif_16, "tif", kPiModeRgb48)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, exr_32, "exr", kPiModeRgb96)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, jpg_8, "jpg", kPiModeRgb)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Write, png_8_fast, "png", kPiModeRgb, ImageCompression::fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, png_16_fast, "png", kPiModeRgb48, ImageCompression::fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, tif_8_fast, "tif", kPiModeRgb, ImageCompression::fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, tif_16_fast, "tif", kPiModeRgb48, ImageCompression::fast)->Unit(benchmark::kMillisecond);
// The float picture holds 144 MB of samples, the yardstick for file_MB across the three
// compressions.
BENCHMARK_CAPTURE(BM_Write, exr_32_none, "exr", kPiModeRgb96, ImageCompression::none)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, exr_32_fast, "exr", kPiModeRgb96, ImageCompression::fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, exr_32_small, "exr", kPiModeRgb96, ImageCompression::small)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, jpg_8, "jpg", kPiModeRgb, ImageCompression::fast)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace corvantix::hosts
