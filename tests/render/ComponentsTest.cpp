/*
 * Checks the parts of a render's light one at a time: sun body and texture, noise, halo, bow,
 * flares, spikes and streaks. Settings go through prepare, which yields the lookup tables and the
 * frame of radii and counts, and at turns an offset from the sun's centre into the pixel position
 * most light functions take. Expected values are worked by hand, written out again as a plain
 * formula, or taken from the one-at-a-time route that a batched or kept route must match exactly.
 * Several tests overwrite table entries or frame fields to isolate one term; this has to come
 * after prepare, whose result would replace them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RenderFixture.h"
#include "render/Flares.h"
#include "render/HaloBow.h"
#include "render/PixelFrame.h"
#include "render/RenderHelpers.h"
#include "render/RenderLimits.h"
#include "render/Spikes.h"
#include "render/SunBody.h"

namespace corvantix {

namespace {

// Frame and tables belong together: the frame is made from these tables, and the light functions
// take both. Nothing is recomputed when a test edits a field, so changed settings need another
// prepare, while a direct edit of the tables or the frame takes effect in the next light call.
struct Prepared {
  SettingsRecord settings;
  TablesPtr tables;
  RenderFrame frame;
};

// The tables get the settings as given and the frame gets them limited, so a spike count of 300
// arrives in the frame as 255. The side is that of a square image in pixels; the hand-worked radii
// and centres in these tests hold for 400 only.
Prepared prepare(const SettingsRecord& settings, int32_t side = 400) {
  Prepared p{settings, preparedTables(settings, imageInput(side, side)), {}};
  p.frame = makeRenderFrame(*p.tables, limitRenderSettings(settings));
  return p;
}

// Both offsets are subtracted, so positive u lies left of the centre and positive v above it. On a
// 400-pixel side, with the centre at column 260 and row 200, (30, 0) is row 200, column 230. The
// position may fall outside the image, which some spike tests rely on.
PixelPosition at(const RenderFrame& frame, int32_t u, int32_t v) {
  return pixelPosition(frame, frame.cy - v, frame.cx - u);
}

}  // namespace

// Radii count four to a pixel: the smallest sun, one pixel, is 4, and 57 pixels are 228. The
// second half takes settings past their limits. A halo radius of 0 still ends 4 units beyond the
// sun, at 232, so its span, by which a falloff may be scaled, does not become zero.
TEST(RenderFrame, RadiiInQuarterPixels) {
  SettingsRecord settings = defaultSettings();
  settings.sunRadius = 0;
  Prepared p = prepare(settings);
  EXPECT_EQ(p.frame.rsun, 4);  // one pixel, never less
  EXPECT_EQ(p.frame.rsunRim, 8);
  EXPECT_EQ(p.frame.edgeStart, 6);
  settings.sunRadius = 38;  // 57 pixels on a 400-pixel side
  settings.haloRadius = 0;  // still one pixel wide
  settings.spikeCount = 300;
  settings.flareCount = -4;
  p = prepare(settings);
  EXPECT_EQ(p.frame.rsun, 228);
  EXPECT_EQ(p.frame.rhalo, 232);
  EXPECT_EQ(p.frame.haloSpan, 4);
  EXPECT_EQ(p.frame.spikes, 255);
  EXPECT_EQ(p.frame.flares, 0);
  EXPECT_EQ(p.frame.cx, 260);  // 0.65 × 400
  EXPECT_EQ(p.frame.cy, 200);
}

// Covers both ends of the curve scale. Red's top of 504 exceeds 255 and must give exactly full
// light, 32768, where the bit pattern used for blue would stop at 32767 for 255. Blue's 199
// becomes 25472 with 99 in the empty low seven bits, 25571.
TEST(SunBody, FlatDiscIsUniformAndFullAtCurveTop255) {
  SettingsRecord settings = defaultSettings();
  settings.sunType = kSunFlat;
  settings.sunRed = 255 << 8;   // cold curve top 253 × 510 / 256 = 504
  settings.sunBlue = 100 << 8;  // straight curve top (200 × 255) >> 8 = 199
  Prepared p = prepare(settings);
  // Centre, part way and close to the rim on the other side: equal light at all three shows that
  // the disc has no shading across it.
  for (int32_t u : {0, 30, -56}) {
    const Light light = bodyLight(*p.tables, p.frame, at(p.frame, u, 0), 0);
    EXPECT_EQ(light.channel[0], 32768);
    EXPECT_EQ(light.channel[2], (199 * 128) | (199 >> 1));
  }
}

TEST(SunBody, EclipseIsBlack) {
  SettingsRecord settings = defaultSettings();
  settings.sunType = kSunEclipse;
  Prepared p = prepare(settings);
  for (int32_t u : {0, 30, 56}) {
    const Light light = bodyLight(*p.tables, p.frame, at(p.frame, u, 3), 0);
    for (int c = 0; c < kChannels; ++c) EXPECT_EQ(light.channel[c], 0);
  }
  // The same centre through the whole pixel render, so that no other component adds light over the
  // black disc. The sum stands for three zero channels as long as none is negative.
  const ScratchCell centre = renderPixelAt(*p.tables, settings, p.frame.cx, p.frame.cy);
  EXPECT_EQ(centre.renderLight.red + centre.renderLight.green + centre.renderLight.blue, 0.0f);
  EXPECT_EQ(centre.rim.rimWeight, 0);
}

// Without a push the smear walk starts and ends at the same point, so it takes one sample and its
// length setting cannot matter. The plain noise can leave the byte range, hence the clamp on the
// expected side.
TEST(SunTexture, WithoutSwirlsItIsThePlainFractalNoiseWhateverTheSmear) {
  SettingsRecord settings = defaultSettings();
  settings.vortices = settings.monopoles = 0;
  for (int32_t smear : {0, 100}) {
    settings.sunSmear = smear;
    Prepared p = prepare(settings);
    for (int32_t x = -3000; x <= 3000; x += 377) {
      const int32_t y = x / 3 + 11;
      EXPECT_EQ(sunTexture(*p.tables, p.frame, x, y), std::clamp(fractalNoise(*p.tables, x, y), 0, 255));
    }
  }
  // The other way to have no swirls: the kind is switched on but the count is zero. Full smear is
  // set so that a stray push would show.
  settings.vortices = 1;
  settings.sunSwirlCount = 0;
  settings.sunSmear = 100;
  Prepared p = prepare(settings);
  for (int32_t x = -3000; x <= 3000; x += 377) {
    EXPECT_EQ(sunTexture(*p.tables, p.frame, x, 5), std::clamp(fractalNoise(*p.tables, x, 5), 0, 255));
  }
}

// A swirl's push depends on the offset from its centre, which is zero on the centre itself. With
// one swirl no other can move the point, so the texture there must equal the unsmeared noise, with
// monopoles off and on.
TEST(SunTexture, SwirlsDisplaceAndAPointOnACentreGetsNoPushFromIt) {
  SettingsRecord settings = defaultSettings();
  settings.sunSmear = 100;
  settings.sunSwirlCount = 1;
  for (int32_t monopoles : {0, 1}) {
    settings.monopoles = monopoles;
    Prepared p = prepare(settings);
    const SwirlCentre centre = p.tables->swirlCentres[0];
    EXPECT_EQ(sunTexture(*p.tables, p.frame, centre.x, centre.y),
              std::clamp(fractalNoise(*p.tables, centre.x, centre.y), 0, 255));
  }
  // Next to the centre the push moves the sample: the smear walk averages a different path.
  settings.sunSwirlCount = 26;
  // Monopoles stay on here, left at 1 by the loop above. The tables are prepared again because the
  // swirl count has changed.
  Prepared p = prepare(settings);
  int differing = 0;
  for (int32_t k = 0; k < 26; ++k) {
    const SwirlCentre centre = p.tables->swirlCentres[k];
    const int32_t x = centre.x + 3, y = centre.y - 2;
    // Counts points whose texture differs from the plain noise. One is enough for the test, since
    // an average over a different path can still round or clamp to the same byte at some points.
    differing += sunTexture(*p.tables, p.frame, x, y) != std::clamp(fractalNoise(*p.tables, x, y), 0, 255);
  }
  EXPECT_GT(differing, 0);
}

// Compares valueNoise with a direct bilinear blend. The two weights on each side add up to 511, so
// four equal bytes give the same result anywhere in the cell: bytes of 255 give 4072 after the
// first shift, 16256 after the second and 8064 in the end, while zeros give -8192.
TEST(ValueNoise, BlendsTheFourLatticeBytesOfItsCell) {
  const Prepared p = prepare(defaultSettings());
  const RenderTables& t = *p.tables;
  // The bilinear blend as written out from the lattice bytes themselves.
  const auto blend = [&](uint32_t x, uint32_t y, int32_t salt) {
    // Coordinates wrap at 2 to the power 20. Their low nine bits choose the weight inside a cell
    // and the rest number the cell.
    const int32_t xs = static_cast<int32_t>(x & 0xFFFFF), ys = static_cast<int32_t>(y & 0xFFFFF);
    const int32_t wx = t.smoothWeights[xs & 511], wy = t.smoothWeights[ys & 511];
    // Moving one cell right adds 29 to the index and one cell down adds 37, so the opposite corner
    // is 66 on. For x = 1000, y = 600 and salt 0 both cell numbers are 1, and the corners are
    // bytes 66, 95, 103 and 132. The mask wraps the index within the 2048 bytes.
    const int32_t cell = (xs >> 9) * 29 + salt + (ys >> 9) * 37;
    const auto at = [&](int32_t offset) { return t.noiseBytes[(cell + offset) & 2047]; };
    const int32_t top = (at(0) * (511 - wx) + at(29) * wx) >> 5;
    const int32_t bottom = (at(37) * (511 - wx) + at(66) * wx) >> 5;
    return ((top * (511 - wy) + bottom * wy) >> 7) - 8192;
  };
  uint32_t x = 1, y = 7;
  for (int32_t k = 0; k < 5000; ++k) {
    // Unsigned arithmetic wraps by definition, so these steps give the same scattered coordinates
    // on each run. The top eleven bits of x serve as the salt, from 0 to 2047.
    x = x * 1664525u + 1013904223u;
    y = y * 22695477u + 1u;
    const int32_t salt = static_cast<int32_t>(x >> 21);
    ASSERT_EQ(valueNoise(t, x, y, salt), blend(x, y, salt)) << x << ", " << y << ", salt " << salt;
  }
}

// Checks the combined octaves against separate calls at scales 16, 4, 1 and 8, weighted 5, 10, 5
// and 7. The products are unsigned and wrap at 32 bits, and the combined route has to wrap in the
// same places.
TEST(ValueNoise, TheFourMainOctavesAreTheirValueNoises) {
  SettingsRecord settings = defaultSettings();
  for (uint32_t seed : {1u, 77u}) {
    settings.randomSeed = static_cast<int32_t>(seed);
    const Prepared p = prepare(settings);
    const RenderTables& t = *p.tables;
    uint32_t a = seed, b = 3;
    for (int32_t k = 0; k < 5000; ++k) {
      // Coordinates anywhere, near 0 and where the octaves' products wrap.
      a = k % 3 == 0 ? 0xFFFFFFFFu - static_cast<uint32_t>(k) : a * 1664525u + 1013904223u;
      // At multiples of 15 both coordinates are forced at once: k = 15 puts a 16 below the wrap
      // and b at 15. In between, the sequence goes on from the last forced value.
      b = k % 5 == 0 ? static_cast<uint32_t>(k) : b * 22695477u + 1u;
      const int32_t expected = (valueNoise(t, 16 * (a + 4), 16 * (b + 4), 0) +
                                2 * valueNoise(t, 4 * a + 4, 4 * b + 4, 1136) + valueNoise(t, a + 1, b + 1, 403)) *
                                   5 +
                               7 * valueNoise(t, 8 * a, 8 * b, 184);
      ASSERT_EQ(mainOctaves(t, a, b), expected) << a << ", " << b;
    }
  }
}

// The batched noises and their sum must equal the single-point noise. 1003 is odd, so a batch of
// any even size leaves points over, and those have to be right too.
TEST(FractalNoise, PointsTakenTogetherHaveTheNoiseOfEachAlone) {
  Prepared p = prepare(defaultSettings());
  RenderTables& t = *p.tables;
  std::vector<uint32_t> a(1003), b(1003);
  uint32_t x = 5, y = 11;
  for (size_t k = 0; k < a.size(); ++k) {
    // Coordinates anywhere, near 0 and where the octaves' products wrap.
    x = k % 3 == 0 ? 0xFFFFFFFFu - static_cast<uint32_t>(k) : x * 1664525u + 1013904223u;
    y = k % 7 == 0 ? static_cast<uint32_t>(k) : y * 22695477u + 1u;
    a[k] = x;
    b[k] = y;
  }
  for (int32_t extra : {0, 1, 2}) {
    // Written straight into the tables, which changes the octaves of the single, batched and
    // summed noise together without another prepare.
    t.extraOctaves = extra;
    std::vector<int32_t> noises(a.size(), -1);
    fractalNoises(t, a.data(), b.data(), static_cast<int32_t>(a.size()), noises.data());
    for (size_t k = 0; k < a.size(); ++k)
      ASSERT_EQ(noises[k], fractalNoise(t, a[k], b[k])) << "extra octaves " << extra << ", point " << k;
    // No points at all, then counts just below, at and just above four, then the full set: the
    // places where a loop over groups would drop a point or count one twice.
    for (int32_t count : {0, 1, 3, 4, 5, 1003}) {
      int64_t sum = 0;
      for (int32_t k = 0; k < count; ++k) sum += noises[k];
      EXPECT_EQ(fractalNoiseSum(t, a.data(), b.data(), count), sum) << "extra octaves " << extra << ", " << count;
    }
  }
}

// The second end point lies one unit short of the third sample. The walk's second sample is still
// before that end, so it goes on to the same third one and the average does not change. The
// division truncates toward zero, as the expected value does.
TEST(SmearNoise, ZeroLengthIsOneSampleAndTheWalkAveragesSamples) {
  SettingsRecord settings = defaultSettings();
  Prepared p = prepare(settings);
  const RenderTables& t = *p.tables;
  EXPECT_EQ(smearNoise(t, 40, 50, 40, 50), fractalNoise(t, 40, 50));
  const int64_t stride = t.smearStep;
  // Along the x axis the walk takes the samples at x0, x0 + S, ... up to the first at or past x1.
  const int32_t expected =
      (fractalNoise(t, 40, 50) + fractalNoise(t, 40 + stride, 50) + fractalNoise(t, 40 + 2 * stride, 50)) / 3;
  EXPECT_EQ(smearNoise(t, 40, 50, 40 + 2 * stride, 50), expected);
  EXPECT_EQ(smearNoise(t, 40, 50, 40 + 2 * stride - 1, 50), expected);
}

// The halo is brightest where it meets the sun, at ramp entry 255. The outer radius is exclusive,
// so rhalo - 1 is the last distance lit; red must have fallen below a fiftieth there, so that the
// halo ends without a visible edge.
TEST(Halo, EntryAtTheSunEdgeIsTheCurveTop) {
  SettingsRecord settings = defaultSettings();
  Prepared p = prepare(settings);
  const Light edge = haloLight(*p.tables, p.frame, p.frame.rsun);
  for (int c = 0; c < kChannels; ++c) EXPECT_EQ(edge.channel[c], p.tables->haloRamp[c][255]);
  const Light outer = haloLight(*p.tables, p.frame, p.frame.rhalo - 1);
  EXPECT_LT(outer.channel[0], edge.channel[0] / 50);
}

// Bow positions run in thirds of a colour entry, which is why the weights of two neighbours add up
// to 3. With a span of 800, five units in is entry 1 and a third, six is 1 and two thirds, seven
// is entry 2. For red at six units, 1003 + 2 × 1006 = 3015, and 3015 × 129 / 2 rounds down to
// 194467.
TEST(Bow, OneUnitSpanUsesEntryZeroAndWeightsSumToThree) {
  Prepared p = prepare(defaultSettings());
  // The real table is dark at both ends; entries that differ by channel and index make a
  // wrong entry, weight or scale show.
  for (int c = 0; c < kChannels; ++c)
    for (int i = 0; i < kBowColourEntries; ++i) p.tables->bowColour[c][i] = int16_t(1000 * (c + 1) + 3 * i);
  // Here n is measured from the sun's centre, not from the bow's inner edge, which is fixed at 100
  // below. The light values are far above the 32768 of a full sun body channel.
  struct Case {
    int32_t span, n;
    int64_t red, green, blue;
  };
  const Case cases[] = {
      {1, 100, 193500, 387000, 580500},    // the single position: entry 0 × 3 × 129 / 2
      {800, 105, 194274, 387774, 581274},  // entry 1 × 2 + entry 2 × 1
      {800, 106, 194467, 387967, 581467},  // entry 1 × 1 + entry 2 × 2
      {800, 107, 194661, 388161, 581661},  // entry 2 × 3
      {800, 899, 309600, 503100, 696600},  // the last position: entry 200 × 3
  };
  for (const Case& c : cases) {
    // A copy for each case, so no case sees another's radii. The inner radius, outer radius and
    // span describe one ring and have to be changed together.
    RenderFrame frame = p.frame;
    frame.rbow = 100;
    frame.rbowOut = 100 + c.span;
    frame.bowSpan = c.span;
    const Light light = bowLight(*p.tables, frame, c.n);
    EXPECT_EQ(light.channel[0], c.red) << "span " << c.span << ", n " << c.n;
    EXPECT_EQ(light.channel[1], c.green) << "span " << c.span << ", n " << c.n;
    EXPECT_EQ(light.channel[2], c.blue) << "span " << c.span << ", n " << c.n;
  }
}

namespace {

// Total flare light on a coarse grid, 7 pixels apart, around the sun. Pixels outside the flare
// ring are skipped before the call, as the other flare tests do. The null task makes flareLight
// work without kept wedges or samples.
int64_t flareSum(const Prepared& p) {
  int64_t sum = 0;
  for (int32_t v = -150; v <= 150; v += 7) {
    for (int32_t u = -150; u <= 150; u += 7) {
      const PixelPosition pixel = at(p.frame, u, v);
      if (pixel.n < p.frame.flareInner || pixel.n >= p.frame.rflare) continue;
      const Light light = flareLight(*p.tables, p.frame, pixel, nullptr);
      sum += light.channel[0] + light.channel[1] + light.channel[2];
    }
  }
  return sum;
}

}  // namespace

TEST(Flares, VanishAtWidthZeroCountZeroOrBrightnessZero) {
  SettingsRecord settings = defaultSettings();
  settings.sunRadius = 20;
  settings.flareRadius = 60;
  // Shows that these settings give light at all; without it the zeros below would prove nothing.
  ASSERT_GT(flareSum(prepare(settings)), 0);
  for (int which = 0; which < 3; ++which) {
    // A fresh copy each time, so that one setting alone is zero and has to put out the light by
    // itself.
    SettingsRecord off = settings;
    (which == 0 ? off.flareWidth : which == 1 ? off.flareCount : off.flareBrightness) = 0;
    EXPECT_EQ(flareSum(prepare(off)), 0) << which;
  }
  settings.flareWidth = 2;  // wedge width 81: still light
  EXPECT_GT(flareSum(prepare(settings)), 0);
}

// With a task, flareLight may use wedges sorted by angle and streak samples kept for the block;
// with a null task it does the work afresh. Both must agree to the last unit, or blocks would show
// different light at their borders.
TEST(Flares, ATaskGivesTheLightOfEveryWedgeTestedAndEverySampleDrawn) {
  struct Case {
    int32_t count, width, seed;
  };
  // Narrow and overlapping wedges, wedges wider than the turn, and several seeds so that some
  // wedges straddle the end of the turn.
  const Case cases[] = {{45, 49, 1}, {100, 3, 7}, {1, 100, 11}, {20, 1000, 5}, {7, 20, 12345}, {100, 60, 99}};
  for (const Case& c : cases) {
    SettingsRecord settings = defaultSettings();
    settings.sunRadius = 10;
    settings.flareRadius = 90;
    settings.flareCount = c.count;
    settings.flareWidth = c.width;
    settings.randomSeed = c.seed;
    const Prepared p = prepare(settings);
    // The four blocks around the centre see every angle.
    for (const Rect block :
         {Rect{72, 132, 200, 260}, Rect{72, 260, 200, 388}, Rect{200, 132, 328, 260}, Rect{200, 260, 328, 388}}) {
      // A task belongs to one block: it is started with that block's rectangle and used for its
      // pixels alone.
      FlareTask task;
      startFlareTask(task, *p.tables, p.frame, block);
      int64_t lit = 0;
      for (int32_t row = block.top; row < block.bottom; row += 3) {
        // As a render does: the row's streaks first, where they can be walked together.
        PixelPosition run[kTaskTileSize];
        // The run starts at the block's left edge, so a pixel's place in it is its column less
        // that edge. The whole row is walked even though only alternate columns are compared.
        pixelPositions(p.frame, row, block.left, kTaskTileSize, run);
        walkRunStreaks(*p.tables, p.frame, run, kTaskTileSize, task);
        for (int32_t column = block.left; column < block.right; column += 2) {
          const PixelPosition pixel = pixelPosition(p.frame, row, column);
          if (pixel.n < p.frame.flareInner || pixel.n >= p.frame.rflare) continue;
          // This light takes its position from the run that was handed to the streak walk, while
          // the drawn one uses a position worked out alone, so a fault in the run shows as well.
          const Light kept = flareLight(*p.tables, p.frame, run[column - block.left], &task);
          const Light drawn = flareLight(*p.tables, p.frame, pixel, nullptr);
          for (int ch = 0; ch < kChannels; ++ch)
            ASSERT_EQ(kept.channel[ch], drawn.channel[ch]) << row << ", " << column;
          lit += drawn.channel[0] > 0;
        }
      }
      // A single wedge can miss a block entirely, so light is demanded only when there are more.
      if (c.count > 1) {
        EXPECT_GT(lit, 0) << "flares " << c.count << ", width " << c.width;
      }
    }
  }
}

TEST(Flares, LightIsTheWedgeSumOverTheStreakNoiseWhereverItIsWalked) {
  // The flare light written out from its formula, with the streak always walked.
  const auto expected = [](const Prepared& p, const PixelPosition& pixel) -> int64_t {
    const RenderFrame& f = p.frame;
    const int32_t x0 = -pixel.u, y0 = -pixel.v;
    // The streak is 30 pixels long and points at the sun: n is four times the distance, so 120 / n
    // scales the offset to that length. For u = 100, v = 0 and n = 400 it runs from x = -100 to x
    // = -70.
    const int64_t noise = streakNoise(*p.tables, x0, y0, static_cast<int32_t>(int64_t{pixel.u} * 120 / pixel.n) + x0,
                                      static_cast<int32_t>(int64_t{pixel.v} * 120 / pixel.n) + y0, f.streak);
    const int64_t half = f.wedgeWidth >> 1, fade = int64_t{f.rflare} - pixel.n;
    int64_t sum = 0;
    for (int32_t k = 0; k < f.flares; ++k) {
      const int32_t start = p.tables->flareWedges[k], end = start + f.wedgeWidth;
      // Both edges are outside the wedge. The second test catches a wedge that runs past the end
      // of the turn: one starting at 16300 with width 200 covers g = 50, since 50 + 16384 lies
      // between 16300 and 16500.
      if (!((start < pixel.g && pixel.g < end) || (start < pixel.g + kTurn && pixel.g + kTurn < end))) continue;
      int64_t d = pixel.g - start;
      if (d < 0) d += kTurn;
      // Folds the wedge about its middle, so the light rises to the centre line and falls again.
      // With a half width of 50, d = 70 counts as 30 and gives 900 / 50 = 18, against 50 in the
      // middle.
      if (d > half) d = 2 * half - d;
      const int64_t value = ((d * d) / half) * fade * noise / (half * f.flareSpan);
      // The threshold applies to each wedge before the sum: a value of 40 adds nothing and 41 adds
      // 2. Faint overlapping wedges therefore do not add up to light.
      if (2 * value - 80 > 0) sum += 2 * value - 80;
    }
    const int64_t intensity = std::clamp<int64_t>(((noise * sum) >> 8) * f.flareGain / 2, 0, 32768);
    return rampLookup(p.tables->flareRamp[0], static_cast<int32_t>(intensity));
  };
  for (int32_t width : {3, 49, 100}) {
    SettingsRecord settings = defaultSettings();
    settings.sunRadius = 10;
    settings.flareRadius = 90;
    settings.flareWidth = width;
    const Prepared p = prepare(settings);
    int64_t lit = 0, dark = 0;
    for (int32_t v = -150; v <= 150; v += 3) {
      for (int32_t u = -150; u <= 150; u += 5) {
        const PixelPosition pixel = at(p.frame, u, v);
        if (pixel.n < p.frame.flareInner || pixel.n >= p.frame.rflare) continue;
        // Red alone is compared, because the formula above looks up the red ramp.
        const int64_t red = flareLight(*p.tables, p.frame, pixel, nullptr).channel[0];
        ASSERT_EQ(red, expected(p, pixel)) << "width " << width << " at " << u << ", " << v;
        (red > rampLookup(p.tables->flareRamp[0], 0) ? lit : dark) += 1;
      }
    }
    // Enough pixels on both sides of the threshold, or the comparison could pass on dark pixels
    // alone.
    EXPECT_GT(lit, 100) << "width " << width;
    EXPECT_GT(dark, 100) << "width " << width;
  }
}

// A pixel tests just the wedges listed for its angle's bucket, so a covering wedge missing from
// the list would lose its light. The check runs one way: a list may hold wedges that do not cover
// the angle, as the pixel still tests them.
TEST(Flares, EveryWedgeCoveringAnAngleIsAmongThoseItsPixelsTest) {
  for (int32_t width : {3, 49, 1000}) {
    for (int32_t seed : {5, 4242}) {
      SettingsRecord settings = defaultSettings();
      settings.flareCount = 100;
      settings.flareWidth = width;
      settings.randomSeed = seed;
      const Prepared p = prepare(settings);
      FlareTask task;
      startFlareTask(task, *p.tables, p.frame, Rect{0, 0, 128, 128});
      for (int32_t g = 0; g < kTurn; ++g) {
        const uint8_t* first = task.bucketWedges[g / kWedgeBucketWidth];
        const uint8_t* last = first + task.bucketCount[g / kWedgeBucketWidth];
        for (int32_t k = 0; k < p.frame.flares; ++k) {
          const int32_t start = p.tables->flareWedges[k], end = start + p.frame.wedgeWidth;
          const bool covers = (start < g && g < end) || (start < g + kTurn && g + kTurn < end);
          if (!covers) continue;
          ASSERT_NE(std::find(first, last, k), last) << "wedge " << k << " at angle " << g;
        }
      }
    }
  }
}

TEST(Flares, AWedgeNearTheEndOfTheTurnCatchesSmallAngles) {
  SettingsRecord settings = defaultSettings();
  settings.sunRadius = 20;
  settings.flareRadius = 60;
  Prepared p = prepare(settings);
  // One wedge of known width, set after prepare; the lambda below then moves it by rewriting its
  // start in the tables.
  p.frame.flares = 1;
  p.frame.wedgeWidth = 1000;
  bool lit = false;
  // Pixels just past the +u axis have small positive g; the streak noise must be bright enough
  // to pass the threshold, so take the first such pixel that a plain wedge lights.
  for (int32_t v = 1; v <= 20 && !lit; ++v) {
    const PixelPosition pixel = at(p.frame, 26, v);
    ASSERT_GT(pixel.g, 0);
    const auto red = [&](int32_t start) {
      p.tables->flareWedges[0] = static_cast<int16_t>(start);
      return flareLight(*p.tables, p.frame, pixel, nullptr).channel[0];
    };
    // Half the width back from the pixel. For a small angle this start is negative, and adding
    // 16384 names the same wedge from the far end of the turn, where the wrapped test has to find
    // it.
    const int64_t plain = red(pixel.g - 500);  // the pixel in the wedge's middle
    if (plain == 0) continue;
    lit = true;
    EXPECT_EQ(red(pixel.g - 500 + 16384), plain);  // the same wedge a turn on
    EXPECT_EQ(red(pixel.g), 0);                    // on the wedge's edge: outside
    EXPECT_EQ(red(8000), 0);
  }
  // Fails if no pixel had noise bright enough, since the wedge checks would then have been
  // skipped.
  EXPECT_TRUE(lit);
}

namespace {

// One spike along the u axis with a length scale of zero: a = 255 at every distance.
Prepared singleSpike(int32_t spikeDetail) {
  SettingsRecord settings = defaultSettings();
  settings.spikeDetail = spikeDetail;
  Prepared p = prepare(settings);
  p.frame.spikes = 1;
  // With these axes the distance across the spike is v alone and the length term drops out. Colour
  // entry i holds i + 1 in all channels, so the light tells which entry was used.
  SpikeAxes& axes = p.tables->spikeAxes;
  axes.crossU[0] = 0;
  axes.crossV[0] = 1;
  axes.alongU[0] = 0;
  axes.alongV[0] = 0;
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < kSpikeColourEntries; ++i) p.tables->spikeColour[c][i] = static_cast<int16_t>(i + 1);
  }
  return p;
}

}  // namespace

TEST(Spikes, OnTheLineAtTheSunEdgeAdds298) {
  Prepared p = singleSpike(100);
  // The sun's radius is in quarter pixels, and at takes whole ones.
  const PixelPosition edge = at(p.frame, p.frame.rsun / 4, 0);
  // acc = (255 × 300) >> 8 = 298; spikeDetail 100 keeps every pixel at colour entry 0 (value 1).
  EXPECT_EQ(spikeLight(*p.tables, p.frame, edge).channel[0], (1 * 3 * 298) >> 3);
  for (int32_t u : {100, 150, 199}) {
    EXPECT_EQ(spikeLight(*p.tables, p.frame, at(p.frame, u, 0)).channel[1], (1 * 3 * 298) >> 3) << u;
  }
  // This is row -200, above the image; the position is plain arithmetic and needs no real pixel.
  const PixelPosition off = at(p.frame, 100, 400);  // 400 across-units off the line
  EXPECT_EQ(spikeLight(*p.tables, p.frame, off).channel[0], 0);
  p.frame.spikes = 0;
  EXPECT_EQ(spikeLight(*p.tables, p.frame, edge).channel[0], 0);
}

// The entry read can be told from the light: 101 × 3 × 298 / 8 is 11286 for entry 100, and entry
// 599 gives 67050. Positions past the table stay on its last entry.
TEST(Spikes, ColourPositionFollowsImageDistance) {
  Prepared p = singleSpike(50);  // detail factor 50: one entry per image pixel
  // N = 400 at 100 pixels: P = 400, entry 100 (value 101).
  EXPECT_EQ(spikeLight(*p.tables, p.frame, at(p.frame, 100, 0)).channel[0], (101 * 3 * 298) >> 3);
  // Beyond entry 599 the colour stays constant (value 600).
  EXPECT_EQ(spikeLight(*p.tables, p.frame, at(p.frame, 1000, 0)).channel[0], (600 * 3 * 298) >> 3);
  // A negative factor puts the position below zero, which must read the first entry rather than
  // memory before the table.
  p.frame.detailFactor = -900;
  EXPECT_EQ(spikeLight(*p.tables, p.frame, at(p.frame, 100, 0)).channel[0], (1 * 3 * 298) >> 3);
}

TEST(StreakNoise, SmoothAverageWithinByteRange) {
  SettingsRecord settings = defaultSettings();
  Prepared p = prepare(settings);
  for (int32_t x = -500; x <= 500; x += 97) {
    for (int32_t dx : {-30, -7, 0, 12, 30}) {
      // The two end offsets always add up to 30 in size, so the streaks differ in direction,
      // including both axes.
      const int32_t n = streakNoise(*p.tables, x, -x / 2, x + dx, -x / 2 + 30 - std::abs(dx), p.frame.streak);
      EXPECT_GE(n, 0);
      EXPECT_LE(n, 255);
    }
  }
  // A scale of 0 maps every point to cell 0: the walk averages identical samples.
  const int32_t cell0 = p.tables->noiseBytes[0];
  EXPECT_EQ(streakNoise(*p.tables, 3, 4, 40, 20, 0), cell0);
}

namespace {

// The streak tests' three rounds: the default scale, a zoomed one, and a lattice a third of
// which is 255, the value that also marks unknown samples.
constexpr int32_t kStreakRounds = 3;
// Side 1000 puts the block used by these tests well inside the image. In the third round the bytes
// are changed before any samples are taken, so kept and drawn noise read the same lattice.
Prepared preparedForStreakRound(int32_t round) {
  SettingsRecord settings = defaultSettings();
  settings.previewZoom = round == 1 ? 8 : 1;
  Prepared p = prepare(settings, 1000);
  if (round == 2) {
    for (int32_t k = 0; k < kNoiseBytes; k += 3) p.tables->noiseBytes[k] = 255;
  }
  return p;
}

}  // namespace

TEST(StreakNoise, KeptSamplesGiveTheDrawnNoiseInsideTheBlockAndPast) {
  for (int32_t round = 0; round < kStreakRounds; ++round) {
    Prepared p = preparedForStreakRound(round);
    const Rect block{256, 384, 384, 512};
    StreakSamples samples;
    // The samples take the streak scale from the frame here, which is why the walks that use them
    // are not given one.
    startStreakSamples(samples, p.frame, block);
    // Streaks of every direction and length up to 40 from pixels of the block and around it,
    // so that some leave what the block keeps; each is walked twice, the second time from kept
    // samples only.
    int64_t bright = 0;
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (int32_t row = block.top - 40; row < block.bottom + 40; row += 9) {
        for (int32_t column = block.left - 40; column < block.right + 40; column += 7) {
          const int32_t x0 = column - p.frame.cx, y0 = row - p.frame.cy;
          // Row and column are positive here, so the remainders run from 0 to 80 and the offsets
          // from -40 to 40.
          const int32_t dx = (row * 7 + column) % 81 - 40, dy = (row + column * 3) % 81 - 40;
          const int32_t drawn = streakNoise(*p.tables, x0, y0, x0 + dx, y0 + dy, p.frame.streak);
          ASSERT_EQ(streakNoise(*p.tables, samples, x0, y0, x0 + dx, y0 + dy), drawn)
              << "round " << round << ", streak from " << x0 << ", " << y0 << " by " << dx << ", " << dy;
          bright += drawn >= 200;
        }
      }
    }
    // A sample that is truly 255 looks like an unknown one. Bright averages show that such samples
    // were met, so the agreement above covers them too.
    if (round == 2) {
      EXPECT_GT(bright, 10);
    }
  }
}

TEST(StreakNoise, WalksOfEightGiveTheDrawnNoise) {
  if (!haveStreakWalksOfEight()) GTEST_SKIP() << "no AVX2 on this processor";
  for (int32_t round = 0; round < kStreakRounds; ++round) {
    Prepared p = preparedForStreakRound(round);
    const Rect block{256, 384, 384, 512};
    StreakSamples samples;
    startStreakSamples(samples, p.frame, block);
    // The walks of eight read samples without drawing missing ones, so the whole store is filled
    // first.
    ASSERT_TRUE(fillStreakSamplesOfEight(*p.tables, samples));
    struct Streak {
      int32_t x0, y0, x1, y1;
    };
    std::vector<Streak> streaks;
    std::vector<StreakWalk> walks;
    int32_t refused = 0;
    // Every direction and length up to 40, the axis-parallel ones and single points too, from
    // pixels of the block and around it: those leaving the samples are refused.
    for (int32_t row = block.top - 40; row < block.bottom + 40; row += 5) {
      for (int32_t column = block.left - 40; column < block.right + 40; column += 3) {
        const int32_t x0 = column - p.frame.cx, y0 = row - p.frame.cy;
        const int32_t dx = (row * 7 + column) % 81 - 40, dy = (row + column * 3) % 81 - 40;
        // A general direction, along x, along y and a diagonal. Where an offset is zero the
        // axis-parallel streak shrinks to a single point.
        for (const Streak s : {Streak{x0, y0, x0 + dx, y0 + dy}, Streak{x0, y0, x0 + dx, y0},
                               Streak{x0, y0, x0, y0 + dy}, Streak{x0, y0, x0 + dx, y0 + dx}}) {
          StreakWalk walk;
          // False means the streak leaves the kept samples; its walk is not used, and it is left
          // out of the batch.
          if (!streakWalkOf(samples, s.x0, s.y0, s.x1, s.y1, walk)) {
            ++refused;
            continue;
          }
          streaks.push_back(s);
          walks.push_back(walk);
        }
      }
    }
    EXPECT_GT(refused, 0);
    // The batch call takes eight walks and writes eight noises, so the last group is filled up
    // with copies. Both lists grow together to keep a walk and its streak at the same index.
    while (walks.size() % 8 != 0) {
      walks.push_back(walks.back());
      streaks.push_back(streaks.back());
    }
    std::vector<int32_t> noises(walks.size());
    for (size_t k = 0; k < walks.size(); k += 8) streakWalksOfEight(samples, walks.data() + k, noises.data() + k);
    for (size_t k = 0; k < walks.size(); ++k) {
      const Streak& s = streaks[k];
      const int32_t drawn = streakNoise(*p.tables, s.x0, s.y0, s.x1, s.y1, p.frame.streak);
      ASSERT_EQ(noises[k], drawn) << "round " << round << ", streak " << s.x0 << ", " << s.y0 << " to " << s.x1 << ", "
                                  << s.y1;
      // The filled samples still serve the walks of one at a time, true 255s among them.
      ASSERT_EQ(streakNoise(*p.tables, samples, s.x0, s.y0, s.x1, s.y1), drawn);
    }
  }
}

}  // namespace corvantix
