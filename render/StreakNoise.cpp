#include "render/StreakNoise.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/Saturate.h"

namespace corvantix {

namespace {

int32_t cellHash(int32_t a, int32_t b) { return ((a >> 4) * 39 + (b >> 4) * 57) & 2047; }

// A coordinate on the noise lattice's scale.
int32_t streakScaled(int32_t value, int32_t scale) { return wrapMul(value & 0xFFFFF, scale); }

// A scaled coordinate as the lattice uses it: its cell and its shear, whose mask differs
// between the x and the y axis.
struct LatticeCoord {
  int32_t cell, shear;
};

LatticeCoord latticeX(int32_t scaled) { return {scaled >> 7, (scaled >> 9) & 0xFFFFD}; }
LatticeCoord latticeY(int32_t scaled) { return {scaled >> 7, (scaled >> 9) & 0xFFFFE}; }

// Two lattice cells 16 units wide, sampled at points sheared in opposite senses.
int32_t latticeSample(const RenderTables& tables, LatticeCoord x, LatticeCoord y) {
  return (tables.noiseBytes[cellHash(x.cell - y.shear, y.cell - x.shear)] +
          tables.noiseBytes[cellHash(x.cell + y.shear, y.cell + x.shear)]) >>
         1;
}

int32_t gridSample(const RenderTables& tables, int32_t x, int32_t y, int32_t scale) {
  return latticeSample(tables, latticeX(streakScaled(x, scale)), latticeY(streakScaled(y, scale)));
}

// The samples of one step: on the two lines straddling the ideal one.
struct StepSamples {
  int32_t other, onMain;
};

// Draws every sample. Only the shared coordinate changes every step; the two lines' coordinates
// are scaled again only when the walk moves on to the next line.
template <bool kMajorIsX>
struct DrawnSamples {
  const RenderTables& tables;
  int32_t scale;
  LatticeCoord atMain{}, atOther{};

  LatticeCoord lineCoord(int32_t line) const {
    const int32_t scaled = streakScaled(line, scale);
    return kMajorIsX ? latticeY(scaled) : latticeX(scaled);
  }
  void onLines(int32_t main, int32_t other) {
    atMain = lineCoord(main);
    atOther = lineCoord(other);
  }
  StepSamples at(int32_t shared) const {
    const int32_t scaled = streakScaled(shared, scale);
    const LatticeCoord s = kMajorIsX ? latticeX(scaled) : latticeY(scaled);
    if (kMajorIsX) return {latticeSample(tables, s, atOther), latticeSample(tables, s, atMain)};
    return {latticeSample(tables, atOther, s), latticeSample(tables, atMain, s)};
  }
};

// Looks each grid point up in the task's samples, drawing it the first time. An entry's index
// is the line's base plus the shared coordinate times its stride.
template <bool kMajorIsX>
struct KeptSamples {
  const RenderTables& tables;
  StreakSamples& kept;
  int64_t mainBase = 0, otherBase = 0;

  static constexpr int64_t kSharedStride = kMajorIsX ? 1 : kStreakSpan;

  int64_t base(int32_t line) const {
    return kMajorIsX ? (line - kept.top) * kStreakSpan - kept.left : (line - kept.left) - kept.top * kStreakSpan;
  }
  void onLines(int32_t main, int32_t other) {
    mainBase = base(main);
    otherBase = base(other);
  }
  int32_t entry(int64_t at) const {
    const uint8_t value = kept.value[at];
    return value != kUnknownSample ? value : drawn(at);
  }
  [[gnu::noinline]] int32_t drawn(int64_t at) const {
    uint64_t& word = kept.sampled255[at >> 6];
    const uint64_t bit = uint64_t{1} << (at & 63);
    if ((word & bit) != 0) return kUnknownSample;
    const int64_t x = kept.left + at % kStreakSpan, y = kept.top + at / kStreakSpan;
    const int32_t sample = gridSample(tables, static_cast<int32_t>(x), static_cast<int32_t>(y), kept.scale);
    kept.value[at] = static_cast<uint8_t>(sample);
    if (sample == kUnknownSample) word |= bit;
    return sample;
  }
  StepSamples at(int32_t shared) const {
    const int64_t offset = shared * kSharedStride;
    return {entry(otherBase + offset), entry(mainBase + offset)};
  }
};

// A streak's walk along its major axis: each step weights the two lines straddling the ideal
// one by its distance to them.
template <typename Samples>
int64_t walkStreak(Samples& samples, int32_t from, int32_t to, int32_t step, int32_t minorStart, int32_t minorStep,
                   int32_t major2, int32_t minor2) {
  int32_t err = minor2 - (major2 >> 1);
  const int32_t forward = minorStep >= 0 ? 1 : 0;  // the line moves toward larger minor values
  int32_t main = minorStart + forward;
  int32_t wOther = minor2 - err, wMain = err - minor2 + major2;
  samples.onLines(main, forward ? main - 1 : main + 1);
  const auto stepSum = [&](int32_t shared) {
    const StepSamples s = samples.at(shared);
    return int64_t{s.other} * wOther + int64_t{s.onMain} * wMain;
  };
  int64_t sum = stepSum(from);
  for (int32_t v = from; v != to;) {
    if (err >= 0) {
      err -= major2;
      wMain -= major2;
      main += minorStep;
      wOther += major2;
      samples.onLines(main, forward ? main - 1 : main + 1);
    }
    v += step;
    wOther -= minor2;
    wMain += minor2;
    err += minor2;
    sum += stepSum(v);
  }
  return sum;
}

// The walk of (x0, y0) to (x1, y1) with samples of either kind, which take the axis they run on.
template <template <bool> typename Samples, typename... Source>
int32_t walkedNoise(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Source&... source) {
  const int32_t dx = x1 - x0, dy = y1 - y0;
  const int32_t ax = 2 * std::abs(dx), ay = 2 * std::abs(dy);
  // A step count of the major axis, in units of its doubled length.
  const int64_t total = (ay < ax ? int64_t{ax} : int64_t{ay}) * (int64_t{ay < ax ? std::abs(dx) : std::abs(dy)} + 1);
  int64_t sum;
  if (ay < ax) {
    Samples<true> samples{source...};
    sum = walkStreak(samples, x0, x1, signOf(dx), y0, signOf(dy), ax, ay);
  } else {
    Samples<false> samples{source...};
    sum = walkStreak(samples, y0, y1, signOf(dy), x0, signOf(dx), ay, ax);
  }
  return static_cast<int32_t>(quotient(sum, total));
}

// Whether every point the walk can touch, its lines one further on either side, is kept.
bool keptCovers(const StreakSamples& kept, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const auto covers = [](int64_t first, int32_t a, int32_t b) {
    return int64_t{std::min(a, b)} - 2 - first >= 0 && int64_t{std::max(a, b)} + 2 - first < kStreakSpan;
  };
  return covers(kept.left, x0, x1) && covers(kept.top, y0, y1);
}

}  // namespace

int32_t streakNoise(const RenderTables& tables, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t scale) {
  if (x0 == x1 && y0 == y1) return gridSample(tables, x0, y0, scale);
  return walkedNoise<DrawnSamples>(x0, y0, x1, y1, tables, scale);
}

void startStreakSamples(StreakSamples& samples, const RenderFrame& frame, const Rect& block) {
  // A pixel's streak starts at its offset from the centre, column - cx and row - cy.
  samples.left = int64_t{block.left} - frame.cx - kStreakMargin;
  samples.top = int64_t{block.top} - frame.cy - kStreakMargin;
  samples.scale = frame.streak;
  samples.cleared = false;
  samples.filled = false;
}

int32_t streakNoise(const RenderTables& tables, StreakSamples& samples, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1) {
  if (x0 == x1 && y0 == y1) return gridSample(tables, x0, y0, samples.scale);
  if (!keptCovers(samples, x0, y0, x1, y1)) return streakNoise(tables, x0, y0, x1, y1, samples.scale);
  if (!samples.cleared) {
    std::memset(samples.value, kUnknownSample, sizeof samples.value);
    std::memset(samples.sampled255, 0, sizeof samples.sampled255);
    samples.cleared = true;
  }
  return walkedNoise<KeptSamples>(x0, y0, x1, y1, tables, samples);
}

bool streakWalkOf(const StreakSamples& samples, int32_t x0, int32_t y0, int32_t x1, int32_t y1, StreakWalk& walk) {
  if ((x0 == x1 && y0 == y1) || !keptCovers(samples, x0, y0, x1, y1)) return false;
  const int32_t dx = x1 - x0, dy = y1 - y0;
  const int32_t ax = 2 * std::abs(dx), ay = 2 * std::abs(dy);
  const bool alongX = ay < ax;
  // As walkStreak: the walk's axis, its lines' axis, and the line it starts on.
  const int32_t major2 = alongX ? ax : ay, minor2 = alongX ? ay : ax;
  const int32_t step = alongX ? signOf(dx) : signOf(dy), minorStep = alongX ? signOf(dy) : signOf(dx);
  const int32_t from = alongX ? x0 : y0, minorStart = alongX ? y0 : x0;
  const int32_t forward = minorStep >= 0 ? 1 : 0;
  const int32_t main = minorStart + forward;
  const int32_t sharedStride = alongX ? 1 : kStreakSpan, lineStride = alongX ? kStreakSpan : 1;
  const int64_t column = (alongX ? from : main) - samples.left, row = (alongX ? main : from) - samples.top;
  const int32_t error = minor2 - (major2 >> 1);
  walk = {static_cast<int32_t>(row * kStreakSpan + column),
          forward ? -lineStride : lineStride,
          step * sharedStride,
          minorStep * lineStride,
          error,
          major2,
          minor2,
          minor2 - error,
          std::abs(alongX ? dx : dy)};
  return true;
}

bool fillStreakSamplesOfEight(const RenderTables& tables, StreakSamples& samples) {
  StreakLattice lattice{};
  for (int32_t c = 0; c < kStreakColumnsOfEight; ++c) {
    const LatticeCoord x = latticeX(streakScaled(static_cast<int32_t>(samples.left + c), samples.scale));
    lattice.columnCell[c] = x.cell;
    lattice.columnShear[c] = x.shear;
  }
  for (int32_t r = 0; r < kStreakSpan; ++r) {
    const LatticeCoord y = latticeY(streakScaled(static_cast<int32_t>(samples.top + r), samples.scale));
    lattice.rowCell[r] = y.cell;
    lattice.rowShear[r] = y.shear;
  }
  if (!streakEntriesOfEight(tables, lattice, samples.value)) return false;
  // A true 255 among them reads as not yet drawn to the walks of one at a time, which draw it again.
  samples.cleared = samples.filled = true;
  return true;
}

}  // namespace corvantix
