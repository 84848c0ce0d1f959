// The four-at-a-time swirl pushes must be the very integers of the one-at-a-time ones: the
// body texture of every image depends on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "RenderFixture.h"
#include "render/PixelFrame.h"
#include "render/RenderLimits.h"
#include "render/SunBody.h"
#include "render/Swirls.h"

namespace corvantix {

namespace {

struct SwirlCase {
  int32_t vortices, monopoles, swirlCount, swirlSize, smear, zoom;
  int32_t sunRadius = 38;
};

struct Swirled {
  TablesPtr tables;
  RenderFrame frame;
};

Swirled prepareSwirls(const SwirlCase& c) {
  SettingsRecord settings = defaultSettings();
  settings.vortices = c.vortices;
  settings.monopoles = c.monopoles;
  settings.sunSwirlCount = c.swirlCount;
  settings.sunSwirlSize = c.swirlSize;
  settings.sunSmear = c.smear;
  settings.previewZoom = c.zoom;
  settings.sunRadius = c.sunRadius;
  Swirled s{preparedTables(settings, imageInput(1200, 900, 16, c.zoom)), {}};
  s.frame = makeRenderFrame(*s.tables, limitRenderSettings(settings));
  return s;
}

struct Points {
  std::vector<int32_t> x, y;
};

// Points on a centre, next to it, at the edge of its reach (along the axes and the diagonals,
// where the rounded distance meets the reach) and anywhere around it.
Points pointsAround(const Swirled& s, std::mt19937& random) {
  const int32_t reach = s.tables->swirlRadius == 0 ? 1 : s.tables->swirlRadius;
  const int32_t diagonal = static_cast<int32_t>(int64_t{reach} * 7071 / 10000);
  std::uniform_int_distribution<int32_t> offset(-reach - 2, reach + 2), centre(0, kSwirlCentres - 1);
  Points points;
  for (int32_t k = 0; k < 800; ++k) {
    const SwirlCentre c = s.tables->swirlCentres[centre(random)];
    const int32_t along[][2] = {{0, 0},
                                {1, 0},
                                {-1, 1},
                                {reach - 1, 0},
                                {1 - reach, 2},
                                {reach, 0},
                                {diagonal, diagonal},
                                {diagonal + 1, -diagonal},
                                {-diagonal - 1, diagonal + 1},
                                {offset(random), offset(random)},
                                {offset(random), offset(random)}};
    const auto& d = along[k % 11];
    points.x.push_back(c.x + d[0]);
    points.y.push_back(c.y + d[1]);
  }
  return points;
}

}  // namespace

TEST(SwirlDisplacements, FourAndEightAtATimeEqualOneAtATime) {
  // The last three reach beyond 16-bit offsets (a sun of radius 100 and 300): squares in doubles.
  const SwirlCase cases[] = {{1, 1, 100, 100, 100, 1},      {1, 0, 26, 40, -100, 1},     {0, 1, 7, 12, 100, 1},
                             {1, 1, 100, 100, 100, 8},      {1, 0, 100, 0, 100, 4},      {0, 1, 60, 100, -30, 2},
                             {1, 1, 100, 100, 100, 1, 100}, {1, 0, 50, 70, -80, 2, 300}, {0, 1, 100, 100, 100, 1, 300}};
  std::mt19937 random(20261218);
  for (const SwirlCase& c : cases) {
    const Swirled s = prepareSwirls(c);
    ASSERT_TRUE(swirlsFitFourAtATime(*s.tables, s.frame)) << "case with swirl size " << c.swirlSize;
    const Points points = pointsAround(s, random);
    const std::vector<int32_t>& x = points.x;
    const std::vector<int32_t>& y = points.y;
    int64_t pushed = 0;
    for (size_t i = 0; i + 4 <= x.size(); i += 4) {
      Displacement four[4];
      swirlDisplacementsOfFour(*s.tables, s.frame, &x[i], &y[i], four);
      for (size_t lane = 0; lane < 4; ++lane) {
        const Displacement one = swirlDisplacement(*s.tables, s.frame, x[i + lane], y[i + lane]);
        ASSERT_EQ(four[lane].dx, one.dx) << "point " << x[i + lane] << ", " << y[i + lane];
        ASSERT_EQ(four[lane].dy, one.dy) << "point " << x[i + lane] << ", " << y[i + lane];
        pushed += one.dx != 0 || one.dy != 0;
      }
    }
    // Eight at a time where this processor has the lanes for it.
    for (size_t i = 0; i + 8 <= x.size(); i += 8) {
      Displacement eight[8];
      if (!swirlDisplacementsOfEight(*s.tables, s.frame, &x[i], &y[i], eight)) break;
      for (size_t lane = 0; lane < 8; ++lane) {
        const Displacement one = swirlDisplacement(*s.tables, s.frame, x[i + lane], y[i + lane]);
        ASSERT_EQ(eight[lane].dx, one.dx) << "point " << x[i + lane] << ", " << y[i + lane];
        ASSERT_EQ(eight[lane].dy, one.dy) << "point " << x[i + lane] << ", " << y[i + lane];
      }
    }
    // Real pushes, not only empty ones; a swirl size of 0 reaches only the centre itself.
    if (c.swirlSize > 0) {
      EXPECT_GT(pushed, 100) << "swirl size " << c.swirlSize << ", zoom " << c.zoom;
    }
  }
}

// The body texture is the smear walk along each point's push. A sun so large that the swirls'
// strength truncates to 0 pushes nothing, and its texture is the plain noise without walking.
TEST(SwirlDisplacements, TheTextureIsTheWalkAlongThePushWithOrWithoutStrength) {
  std::mt19937 random(7);
  for (const int32_t sunRadius : {1000, 300}) {
    const Swirled s = prepareSwirls({1, 1, 100, 100, 100, 1, sunRadius});
    EXPECT_EQ(s.tables->swirlStrength == 0, sunRadius == 1000);
    const Points points = pointsAround(s, random);
    int64_t pushed = 0;
    for (size_t i = 0; i < points.x.size(); ++i) {
      const int32_t x = points.x[i], y = points.y[i];
      const Displacement push = swirlDisplacement(*s.tables, s.frame, x, y);
      pushed += push.dx != 0 || push.dy != 0;
      const int32_t walked =
          std::clamp(smearNoise(*s.tables, x, y, int64_t{x} + push.dx, int64_t{y} + push.dy), 0, 255);
      ASSERT_EQ(sunTexture(*s.tables, s.frame, x, y), walked) << "radius " << sunRadius << " point " << x << ", " << y;
    }
    EXPECT_EQ(pushed > 0, sunRadius == 300);
  }
}

TEST(SwirlDisplacements, PointsAndTablesBeyondTheLanesStillGetTheExactTexture) {
  Swirled s = prepareSwirls({1, 1, 100, 100, 100, 1});
  const SwirlCentre c = s.tables->swirlCentres[3];
  // One point far beyond 2^29 puts its group of four on the one-at-a-time path.
  const int32_t x[] = {c.x, c.x + 2, c.x - 5, 2000000000, c.x + 1, c.x + 7, c.x, c.x - 1, c.x + 3};
  const int32_t y[] = {c.y + 1, c.y, c.y + 4, c.y, -2100000000, c.y - 3, c.y, c.y + 2, c.y - 6};
  constexpr int32_t kPoints = 9;
  const auto expectExact = [&] {
    int32_t textures[kPoints];
    sunTextures(*s.tables, s.frame, x, y, kPoints, textures);
    for (int32_t i = 0; i < kPoints; ++i) EXPECT_EQ(textures[i], sunTexture(*s.tables, s.frame, x[i], y[i])) << i;
  };
  expectExact();
  s.tables->swirlStrength = (1 << 20) + 1;  // a hundred pushes could then saturate
  EXPECT_FALSE(swirlsFitFourAtATime(*s.tables, s.frame));
  s.tables->swirlStrength = 400;
  s.tables->swirlRadius = (1 << 24) + 1;  // offsets beyond exact floats
  EXPECT_FALSE(swirlsFitFourAtATime(*s.tables, s.frame));
  expectExact();
  s.tables->swirlRadius = -3;
  EXPECT_FALSE(swirlsFitFourAtATime(*s.tables, s.frame));
}

}  // namespace corvantix
