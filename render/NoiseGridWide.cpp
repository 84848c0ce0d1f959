#include <algorithm>
#include <cstdlib>

#include "render/BatchedOctaves.h"
#include "render/LatticeOfEight.h"
#include "render/NoiseGrid.h"
#include "render/WideLanes.h"

#if defined(CORVANTIX_WIDE_LANES)
#include <immintrin.h>
#endif

namespace corvantix {

#if defined(CORVANTIX_WIDE_LANES)

namespace {

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i fieldOf(const int32_t* lanes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

// Eight walks side by side, one a lane, each step as walkOnGrid's; a lane that has finished
// stays on its last point and adds nothing. Every entry is read as the low half of a 32-bit
// load, which the grid's extra entry keeps inside.
[[gnu::target("avx2")]] void eightWalks(const uint16_t* values, const GridWalk* walks, int32_t* noises) {
  alignas(32) int32_t field[7][8];
  for (int lane = 0; lane < 8; ++lane) {
    const GridWalk& w = walks[lane];
    const int32_t parts[7] = {w.start, w.mainStep, w.minorStep, w.gain, w.loss, w.error, w.steps};
    for (int f = 0; f < 7; ++f) field[f][lane] = parts[f];
  }
  __m256i at = fieldOf(field[0]), error = fieldOf(field[5]);
  const __m256i mainStep = fieldOf(field[1]), minorStep = fieldOf(field[2]), gain = fieldOf(field[3]);
  const __m256i loss = fieldOf(field[4]), steps = fieldOf(field[6]);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF), none = _mm256_set1_epi32(-1);
  const auto* base = reinterpret_cast<const int*>(values);
  __m256i sum = _mm256_and_si256(_mm256_i32gather_epi32(base, at, 2), low16);
  int32_t longest = 0;
  for (int lane = 0; lane < 8; ++lane) longest = std::max(longest, walks[lane].steps);
  for (int32_t k = 0; k < longest; ++k) {
    const __m256i walking = _mm256_cmpgt_epi32(steps, _mm256_set1_epi32(k));
    const __m256i minor = _mm256_cmpgt_epi32(error, none);
    const __m256i step = _mm256_add_epi32(mainStep, _mm256_and_si256(minorStep, minor));
    at = _mm256_add_epi32(at, _mm256_and_si256(step, walking));
    error = _mm256_sub_epi32(_mm256_add_epi32(error, gain), _mm256_and_si256(loss, minor));
    const __m256i value = _mm256_and_si256(_mm256_i32gather_epi32(base, at, 2), low16);
    sum = _mm256_add_epi32(sum, _mm256_and_si256(value, walking));
  }
  alignas(32) int32_t sums[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sum);
  // A lane's sum of at most 2^21 + 1 values below 2^10 fits 32 bits.
  for (int lane = 0; lane < 8; ++lane) noises[lane] = sums[lane] / (walks[lane].steps + 1);
}

constexpr int32_t kMostOctaves = 6;
// Columns whose octave parts are formed at once, for every row of the grid.
constexpr int32_t kColumnChunk = 256;

struct OctaveList {
  NoiseOctave octave[kMostOctaves];
  int32_t count;
};

OctaveList octavesOf(const RenderTables& tables) {
  OctaveList list{};
  for (const NoiseOctave& o : kMainOctaves) list.octave[list.count++] = o;
  if (tables.extraOctaves == 1) {
    for (const NoiseOctave& o : kOneExtraOctave) list.octave[list.count++] = o;
  } else if (tables.extraOctaves == 2) {
    for (const NoiseOctave& o : kTwoExtraOctaves) list.octave[list.count++] = o;
  }
  return list;
}

// One octave's coordinate on the lattice: its 20 bits, as valueNoise takes them.
uint32_t latticeCoordinate(uint32_t a, const NoiseOctave& o) {
  return ((a + static_cast<uint32_t>(o.offset)) << o.shift) & 0xFFFFF;
}

// (511 - w, w) in 16-bit halves, w the smoothstep weight at a lattice coordinate.
int32_t weightPair(const RenderTables& tables, uint32_t at) {
  const int32_t w = tables.smoothWeights[at & 511];
  return (511 - w) | (w << 16);
}

// The octave parts that stay along a column or a row.
struct ColumnParts {
  alignas(32) int32_t weights[kMostOctaves][kColumnChunk];
  alignas(32) int32_t cells[kMostOctaves][kColumnChunk];  // 29 × the column's cell, plus the salt
};

// fractalNoise of eight points of one row, as fractalNoiseOfEight forms it: the columns' and
// the row's parts of each octave are formed once for the grid instead of at every point.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i noiseOfEightOnRow(const RenderTables& tables,
                                                                             const OctaveList& octaves,
                                                                             const ColumnParts& columns, int32_t at,
                                                                             const int32_t* rowWeights,
                                                                             const int32_t* rowCells) {
  const auto* quads = reinterpret_cast<const long long*>(tables.noiseQuads);
  __m256i h = _mm256_setzero_si256();
  for (int32_t k = 0; k < octaves.count; ++k) {
    const __m256i columnCells = _mm256_load_si256(reinterpret_cast<const __m256i*>(columns.cells[k] + at));
    const __m256i xWeights = _mm256_load_si256(reinterpret_cast<const __m256i*>(columns.weights[k] + at));
    const __m256i cell =
        _mm256_and_si256(_mm256_add_epi32(columnCells, _mm256_set1_epi32(rowCells[k])), _mm256_set1_epi32(2047));
    const __m256i noise = latticeNoiseOfEight(quads, cell, xWeights, _mm256_set1_epi32(rowWeights[k]));
    h = _mm256_add_epi32(h, _mm256_madd_epi16(noise, _mm256_set1_epi32(octaves.octave[k].weight)));
  }
  return _mm256_abs_epi32(_mm256_sub_epi32(_mm256_srai_epi32(h, 9), _mm256_set1_epi32(25)));
}

[[gnu::target("avx2")]] void fillWide(const RenderTables& tables, const NoiseGrid& grid) {
  const OctaveList octaves = octavesOf(tables);
  auto* columns = static_cast<ColumnParts*>(std::aligned_alloc(32, sizeof(ColumnParts)));
  if (columns == nullptr) {
    fillNoiseGridByPoints(tables, grid);
    return;
  }
  for (int32_t first = 0; first < grid.width; first += kColumnChunk) {
    const int32_t count = std::min(kColumnChunk, grid.width - first);
    // Whole groups of eight; the columns past the grid are formed and not stored.
    const int32_t formed = (count + 7) / 8 * 8;
    for (int32_t k = 0; k < octaves.count; ++k) {
      for (int32_t c = 0; c < formed; ++c) {
        const uint32_t x = latticeCoordinate(static_cast<uint32_t>(grid.left + first + c), octaves.octave[k]);
        columns->weights[k][c] = weightPair(tables, x);
        columns->cells[k][c] = static_cast<int32_t>(x >> 9) * 29 + octaves.octave[k].salt;
      }
    }
    for (int32_t row = 0; row < grid.height; ++row) {
      int32_t rowWeights[kMostOctaves], rowCells[kMostOctaves];
      for (int32_t k = 0; k < octaves.count; ++k) {
        const uint32_t y = latticeCoordinate(static_cast<uint32_t>(grid.top + row), octaves.octave[k]);
        rowWeights[k] = weightPair(tables, y);
        rowCells[k] = static_cast<int32_t>(y >> 9) * 37;
      }
      uint16_t* out = grid.values + int64_t{row} * grid.width + first;
      for (int32_t c = 0; c < formed; c += 8) {
        const __m256i noise = noiseOfEightOnRow(tables, octaves, *columns, c, rowWeights, rowCells);
        // Noise values are below 2^16: packing them keeps them.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(noise, noise), _MM_SHUFFLE(3, 1, 2, 0));
        alignas(16) uint16_t values[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(values), _mm256_castsi256_si128(packed));
        const int32_t stored = std::min(8, count - c);
        for (int32_t i = 0; i < stored; ++i) out[c + i] = values[i];
      }
    }
  }
  std::free(columns);
}

}  // namespace

bool fillNoiseGridOfEight(const RenderTables& tables, const NoiseGrid& grid) {
  if (!haveWideLanes()) return false;
  fillWide(tables, grid);
  return true;
}

int32_t gridWalksOfEight(const uint16_t* values, const GridWalk* walks, int32_t count, int32_t* noises) {
  if (!haveWideLanes()) return 0;
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) eightWalks(values, walks + k, noises + k);
  return k;
}

#else

int32_t gridWalksOfEight(const uint16_t*, const GridWalk*, int32_t, int32_t*) { return 0; }

bool fillNoiseGridOfEight(const RenderTables&, const NoiseGrid&) { return false; }

#endif

}  // namespace corvantix
