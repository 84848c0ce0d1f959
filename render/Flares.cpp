#include "render/Flares.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "render/RenderHelpers.h"
#include "render/Saturate.h"

namespace corvantix {

namespace {

// Only a wedge's quotients above 40 count, and the noise is at most 255.
constexpr int64_t kLeastCounted = 41, kBrightestNoise = 255;

// The streak runs from the pixel 30 render pixels toward the centre.
struct StreakEnds {
  int32_t x0, y0, x1, y1;
};

StreakEnds streakEnds(const PixelPosition& pixel) {
  const int32_t x0 = -pixel.u, y0 = -pixel.v;
  return {x0, y0, static_cast<int32_t>(quotient(int64_t{pixel.u} * 120, pixel.n)) + x0,
          static_cast<int32_t>(quotient(int64_t{pixel.v} * 120, pixel.n)) + y0};
}

// The noise walkRunStreaks walked for the pixel, or -1.
int32_t walkedStreak(const FlareTask* task, const PixelPosition& pixel) {
  if (task == nullptr || task->runCount == 0 || pixel.i != task->runRow) return -1;
  const int64_t column = int64_t{pixel.j} - task->runFirst;
  return column >= 0 && column < task->runCount ? task->runStreak[column] : -1;
}

Light flareColour(const RenderTables& tables, int64_t intensity) {
  Light light;
  for (int c = 0; c < kChannels; ++c)
    light.channel[c] = rampLookup(tables.flareRamp[c], static_cast<int32_t>(intensity));
  return light;
}

bool insideWedge(int32_t start, int32_t width, int32_t g) {
  const int32_t end = start + width;
  return (start < g && g < end) || (start < g + kTurn && g + kTurn < end);
}

// The wedges a pixel tests: its bucket's, or all of them.
struct WedgeCandidates {
  const uint8_t* index;  // null: wedges 0 ... count - 1
  int32_t count;

  int32_t operator[](int32_t i) const { return index ? index[i] : i; }
};

WedgeCandidates candidatesFor(const RenderFrame& frame, const FlareTask* task, int32_t g) {
  if (task == nullptr || g < 0 || g >= kTurn) return {nullptr, frame.flares};
  const int32_t bucket = g / kWedgeBucketWidth;
  return {task->bucketWedges[bucket], task->bucketCount[bucket]};
}

// The profile d² / half of each candidate wedge over the angle g, from the task's where it keeps
// them (or null); returns how many cover it.
int32_t wedgeProfiles(const RenderTables& tables, const RenderFrame& frame, WedgeCandidates wedges, int32_t g,
                      const int32_t* profileAt, int64_t* profiles) {
  const int32_t width = frame.wedgeWidth;
  const int64_t half = width >> 1;
  int32_t over = 0;
  for (int32_t i = 0; i < wedges.count; ++i) {
    const int32_t start = tables.flareWedges[wedges[i]];
    if (!insideWedge(start, width, g)) continue;
    int64_t d = g - start;
    if (d < 0) d += kTurn;
    if (d > half) d = 2 * half - d;
    profiles[over++] = profileAt ? profileAt[d] : quotient(d * d, half);
  }
  return over;
}

// Whether a wedge can cover an angle of [low, high], also a turn on.
bool wedgeMeets(int32_t start, int32_t width, int32_t low, int32_t high) {
  const auto meets = [&](int32_t from) { return from < high && from + width > low; };
  return meets(start) || meets(start - kTurn);
}

}  // namespace

void startFlareTask(FlareTask& task, const RenderTables& tables, const RenderFrame& frame, const Rect& block) {
  const int32_t flares = std::clamp(frame.flares, 0, kFlareWedges);
  for (int32_t bucket = 0; bucket < kWedgeBuckets; ++bucket) {
    const int32_t low = bucket * kWedgeBucketWidth, high = low + kWedgeBucketWidth - 1;
    uint8_t count = 0;
    for (int32_t k = 0; k < flares; ++k) {
      if (wedgeMeets(tables.flareWedges[k], frame.wedgeWidth, low, high))
        task.bucketWedges[bucket][count++] = static_cast<uint8_t>(k);
    }
    task.bucketCount[bucket] = count;
  }
  task.unlit = flareColour(tables, 0);
  const int64_t half = frame.wedgeWidth >> 1;
  task.keepsProfiles = half > 0 && half < kWedgeProfiles;
  for (int64_t d = 0; task.keepsProfiles && d <= half; ++d) task.profileAt[d] = static_cast<int32_t>(d * d / half);
  startStreakSamples(task.streaks, frame, block);
  task.runCount = 0;
}

void walkRunStreaks(const RenderTables& tables, const RenderFrame& frame, const PixelPosition* pixels, int32_t count,
                    FlareTask& task) {
  task.runCount = 0;
  if (!haveStreakWalksOfEight() || frame.flares == 0 || frame.wedgeWidth < 2 || frame.flareGain <= 0) return;
  // A wedge's share counts only where its quotient passes 40, and its profile is at most half
  // the wedge width: nearer the flare radius than that allows, the streak is never read.
  const int64_t nearest = frame.rflare - (kLeastCounted * frame.flareSpan + kBrightestNoise - 1) / kBrightestNoise;
  StreakWalk walks[kTaskTileSize + 7];
  int32_t columns[kTaskTileSize];
  int32_t walked = 0;
  for (int32_t i = 0; i < count; ++i) {
    task.runStreak[i] = -1;
    const PixelPosition& pixel = pixels[i];
    if (pixel.n < frame.flareInner || pixel.n > nearest || pixel.n == 0) continue;
    const StreakEnds ends = streakEnds(pixel);
    if (streakWalkOf(task.streaks, ends.x0, ends.y0, ends.x1, ends.y1, walks[walked])) columns[walked++] = i;
  }
  if (walked == 0) return;
  if (!task.streaks.filled && !fillStreakSamplesOfEight(tables, task.streaks)) return;
  // The last group of eight is filled up with copies of the last walk.
  for (int32_t k = walked; k % 8 != 0; ++k) walks[k] = walks[walked - 1];
  for (int32_t k = 0; k < walked; k += 8) {
    int32_t noises[8];
    streakWalksOfEight(task.streaks, walks + k, noises);
    for (int32_t lane = 0; lane < 8 && k + lane < walked; ++lane) task.runStreak[columns[k + lane]] = noises[lane];
  }
  task.runRow = pixels[0].i;
  task.runFirst = pixels[0].j;
  task.runCount = count;
}

Light flareLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel, FlareTask* task) {
  const auto unlit = [&] { return task ? task->unlit : flareColour(tables, 0); };
  // Without a wedge that can match, or without gain, the intensity is 0 whatever the noise; the
  // streak noise is most of a flare's cost, so it is only drawn where it can matter.
  if (frame.flares == 0 || frame.wedgeWidth < 2 || frame.flareGain <= 0) return unlit();
  const int32_t g = pixel.g;
  const int64_t half = frame.wedgeWidth >> 1;
  int64_t profiles[kFlareWedges];
  const int32_t over = wedgeProfiles(tables, frame, candidatesFor(frame, task, g), g,
                                     task && task->keepsProfiles ? task->profileAt : nullptr, profiles);
  if (over == 0) return unlit();

  const int64_t fade = int64_t{frame.rflare} - pixel.n;
  const int64_t divisor = half * frame.flareSpan;
  const bool skipsSmall = divisor > 0 && divisor <= INT64_MAX / kLeastCounted;
  // A wedge's share at a noise: only quotients above 40 count, and a smaller numerator needs no
  // division.
  const auto share = [&](int64_t profile, int64_t noise) -> int64_t {
    const int64_t numerator = profile * fade * noise;
    if (skipsSmall && numerator < kLeastCounted * divisor) return 0;
    const int64_t value = quotient(numerator, divisor);
    return 2 * value - 80 > 0 ? 2 * value - 80 : 0;
  };
  // Inside the flare radius every share grows with the noise (fade and divisor are positive;
  // beyond it every share is 0): where even the brightest noise leaves each share 0, the
  // intensity is 0 whatever the streak, which is then not walked.
  bool counts = false;
  for (int32_t k = 0; k < over && !counts; ++k) counts = share(profiles[k], kBrightestNoise) > 0;
  if (!counts) return unlit();

  const int32_t walked = walkedStreak(task, pixel);
  const StreakEnds e = walked < 0 ? streakEnds(pixel) : StreakEnds{};
  const int64_t noise = walked >= 0 ? walked
                        : task      ? streakNoise(tables, task->streaks, e.x0, e.y0, e.x1, e.y1)
                                    : streakNoise(tables, e.x0, e.y0, e.x1, e.y1, frame.streak);
  int64_t sum = 0;
  for (int32_t k = 0; k < over; ++k) sum += share(profiles[k], noise);
  int64_t intensity = (noise * sum) >> 8;
  if (intensity < 0) {
    intensity = 0;
  } else {
    intensity = clampTo((intensity * frame.flareGain) / 2, 0, 32768);
  }
  return flareColour(tables, intensity);
}

}  // namespace corvantix
