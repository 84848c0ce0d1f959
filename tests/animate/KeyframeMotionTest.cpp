/*
 * Checks how valuesAtFrame fills in a filter's parameters between keyframes: numbers, choices,
 * directions on a sphere and a moving centre. All tests but the first turn Values structs into
 * descriptors with descriptorOf and pair them with rising frame numbers as keyframes. They then
 * ask for single frames and compare whole descriptors with sameValues or pick out results by key
 * with at. The catalog supplies what a descriptor alone lacks, the kind of each parameter, which
 * decides how it moves. Expected numbers are worked out by hand from the fixture's two endpoints
 * or small variations of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "hosts/parameters/KeyframeMotion.h"

namespace corvantix::hosts {
namespace {

// Packs four characters into one key, the first in the highest byte, so "0001" gives 0x30303031.
// The text needs four characters; any after them are ignored.
PiKey keyOf(const char* text) {
  return PiKey(text[0]) << 24 | PiKey(text[1]) << 16 | PiKey(text[2]) << 8 | PiKey(text[3]);
}

// Every value the same, to the bit.
::testing::AssertionResult sameValues(const Descriptor& a, const Descriptor& b) {
  // Sizes are compared first because the loop below indexes b with a's range.
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " values, not " << b.size();
  // Numbers are compared by their bytes, not with ==, so 0.0 and -0.0 count as different and a NaN
  // equals the same NaN.
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].type != b[i].type || a[i].integer != b[i].integer ||
        std::memcmp(&a[i].number, &b[i].number, sizeof a[i].number) != 0 || a[i].enumType != b[i].enumType ||
        a[i].enumValue != b[i].enumValue)
      return ::testing::AssertionFailure() << "value " << i << " differs";
  return ::testing::AssertionSuccess();
}

// The catalog as the plug-in's terminology and recorded defaults give it, for the kinds of
// parameter that move differently.
struct Catalog {
  // The glue parameter below keeps the address of this member, so a copy of a Catalog would still
  // point into the object it was copied from.
  TerminologyEnumeration glues{piKey("sgty"), {{"normal", piKey("sg01"), ""}, {"screen", piKey("sg10"), ""}}};
  ParameterCatalog catalog;

  Catalog() {
    const auto add = [&](const char* name, const char* key, PiKey type) {
      CatalogParameter parameter;
      parameter.name = name;
      parameter.key = keyOf(key);
      parameter.valueType = type;
      // The comma keeps both assignments under the if: only an enumerated parameter gets an
      // enumeration and its type.
      if (type == kPiTypeEnumerated) parameter.enumeration = &glues, parameter.terminologyType = glues.type;
      catalog.parameters.push_back(parameter);
    };
    add("sun red", "0001", kPiTypeInteger);
    add("sun radius", "0014", kPiTypeInteger);
    add("vortices", "0021", kPiTypeBoolean);
    add("glue", "sgky", kPiTypeEnumerated);
    // Flare, spike and center are each a pair of separate float parameters, yet the tests below
    // expect X and Y to move together as one point.
    add("flare X", "0042", kPiTypeFloat);
    add("flare Y", "0043", kPiTypeFloat);
    add("spike X", "0045", kPiTypeFloat);
    add("spike Y", "0046", kPiTypeFloat);
    add("random seed", "0048", kPiTypeInteger);
    add("X center", "0050", kPiTypeFloat);
    add("Y center", "0051", kPiTypeFloat);
  }
};

// The fixture fills this struct by position, so reordering the fields would silently give its
// numbers to other parameters.
struct Values {
  int32_t red, radius;
  bool vortices;
  const char* glue;
  double flareX, flareY, spikeX, spikeY;
  int32_t seed;
  double x, y;
};

// Lists one value for each catalog parameter, in the catalog's order and under the same keys. The
// glue is a four-character value key, not the display name.
Descriptor descriptorOf(const Values& v) {
  return {
      descriptorInteger(piKey("0001"), v.red),      descriptorInteger(piKey("0014"), v.radius),
      descriptorBoolean(piKey("0021"), v.vortices), descriptorEnumerated(piKey("sgky"), piKey("sgty"), keyOf(v.glue)),
      descriptorFloat(piKey("0042"), v.flareX),     descriptorFloat(piKey("0043"), v.flareY),
      descriptorFloat(piKey("0045"), v.spikeX),     descriptorFloat(piKey("0046"), v.spikeY),
      descriptorInteger(piKey("0048"), v.seed),     descriptorFloat(piKey("0050"), v.x),
      descriptorFloat(piKey("0051"), v.y)};
}

// Returns a reference into the descriptor, so the descriptor must outlive its use; a temporary
// lasts until the end of the full expression. A missing key throws instead of yielding a default
// that could pass a check by chance.
const DescriptorValue& at(const Descriptor& descriptor, const char* key) {
  for (const DescriptorValue& value : descriptor)
    if (value.key == keyOf(key)) return value;
  throw std::runtime_error(std::string("no value for ") + key);
}

class KeyframeMotionTest : public ::testing::Test {
 protected:
  Catalog made;
  const ParameterCatalog& catalog = made.catalog;
  // The two endpoints differ in everything but spike Y, so a value taken from the wrong keyframe
  // shows up.
  const Values first{0, 10, true, "sg01", 1, 0, 0, 0, 203, 0, 0};
  const Values last{255, 51, false, "sg10", 0, 1, 1.5, 0, 7, 1, 1};
};

TEST_F(KeyframeMotionTest, MotionFollowsEachParametersKind) {
  const std::pair<const char*, Motion> expected[] = {
      {"0001", Motion::linear}, {"0014", Motion::linear},    {"0021", Motion::held},
      {"sgky", Motion::held},   {"0042", Motion::direction}, {"0043", Motion::direction},
      {"0048", Motion::held},   {"0050", Motion::centre},    {"0051", Motion::centre}};
  for (const auto& [key, motion] : expected) {
    const CatalogParameter* parameter = parameterWithKey(catalog, keyOf(key));
    // Stops the test here on an unknown key, before the pointer is dereferenced below.
    ASSERT_TRUE(parameter);
    EXPECT_EQ(motionOf(*parameter), motion) << key;
  }
}

TEST_F(KeyframeMotionTest, KeyframesAndTheFramesBeyondThemKeepTheirValuesExactly) {
  // The first keyframe is at frame 2, not 0, to leave frames before it as well as after the last
  // one, at 6.
  const std::vector<Keyframe> keyframes{{descriptorOf(first), 2}, {descriptorOf(last), 6}};
  for (const int32_t frame : {0, 2})
    EXPECT_TRUE(sameValues(valuesAtFrame(catalog, keyframes, frame, Easing::inOut), keyframes[0].values)) << frame;
  // spike X of 1.5 lies off the pad's sphere: on its keyframe it stays as given.
  for (const int32_t frame : {6, 9})
    EXPECT_TRUE(sameValues(valuesAtFrame(catalog, keyframes, frame, Easing::inOut), keyframes[1].values)) << frame;
}

TEST_F(KeyframeMotionTest, NumbersMoveAlongALineShapedByTheEasingAndRoundToWholeNumbers) {
  // Four frames apart, t is a multiple of 1/4, which binary holds exactly, so 127.5 and 30.5 are
  // true ties and really test the rounding.
  const std::vector<Keyframe> keyframes{{descriptorOf(first), 0}, {descriptorOf(last), 4}};
  struct Case {
    Easing easing;
    int32_t frame;
    int32_t red, radius;
  };
  // red 0 -> 255 and radius 10 -> 51, at t = frame / 4 eased: t, t^2, 1 - (1 - t)^2, 3t^2 - 2t^3.
  const Case cases[] = {
      {Easing::linear, 1, 64, 20},   // 63.75, 20.25
      {Easing::linear, 2, 128, 31},  // 127.5 rounds away from zero, 30.5 too
      {Easing::in, 2, 64, 20},       // t' 0.25
      {Easing::out, 2, 191, 41},     // t' 0.75: 191.25, 40.75
      {Easing::inOut, 1, 40, 16},    // t' 0.15625: 39.84, 16.41
      {Easing::inOut, 2, 128, 31},   // t' 0.5
  };
  for (const Case& c : cases) {
    const Descriptor values = valuesAtFrame(catalog, keyframes, c.frame, c.easing);
    EXPECT_EQ(at(values, "0001").integer, c.red) << c.frame << " " << int(c.easing);
    EXPECT_EQ(at(values, "0014").integer, c.radius) << c.frame << " " << int(c.easing);
  }
}

TEST_F(KeyframeMotionTest, ChoicesAndTheSeedAreHeldFromTheKeyframeBefore) {
  const std::vector<Keyframe> keyframes{{descriptorOf(first), 0}, {descriptorOf(last), 4}};
  // Frame 3 lies nearer the second keyframe but still gives the first one's values, so holding is
  // not rounding to the nearest. A seed that moved in a line would be 154 at frame 1 (203 - 196 /
  // 4).
  for (const int32_t frame : {1, 3}) {
    const Descriptor values = valuesAtFrame(catalog, keyframes, frame, Easing::linear);
    EXPECT_EQ(at(values, "0021").integer, 1);
    EXPECT_EQ(at(values, "sgky").enumValue, piKey("sg01"));
    EXPECT_EQ(at(values, "0048").integer, 203);
  }
}

TEST_F(KeyframeMotionTest, DirectionsMoveAlongTheSphere) {
  // The spike is set anew because last's X of 1.5 is no point on the unit sphere. The flare keeps
  // the fixture's quarter turn along the rim, from (1, 0) to (0, 1).
  Values from = first, to = last;
  from.spikeX = 0, from.spikeY = 0;  // straight at the viewer
  to.spikeX = 1, to.spikeY = 0;      // on the rim
  const std::vector<Keyframe> keyframes{{descriptorOf(from), 0}, {descriptorOf(to), 2}};
  const Descriptor middle = valuesAtFrame(catalog, keyframes, 1, Easing::linear);
  // A quarter turn halved: 45 degrees from each, on the unit sphere (z = sqrt(1 - x^2 - y^2)).
  const double half = std::sqrt(0.5);
  // Moving X and Y in straight lines would give 0.5 here instead of about 0.707.
  EXPECT_NEAR(at(middle, "0042").number, half, 1e-12);
  EXPECT_NEAR(at(middle, "0043").number, half, 1e-12);
  EXPECT_NEAR(at(middle, "0045").number, half, 1e-12);
  EXPECT_NEAR(at(middle, "0046").number, 0, 1e-12);
}

TEST_F(KeyframeMotionTest, OppositeDirectionsOnTheRimPassOverThePole) {
  Values from = first, to = last;
  // Half a turn apart, the two directions have no single shortest arc between them, and the usual
  // spherical formula would divide by the sine of 180 degrees, 0. The path expected here goes
  // through (0, 0), where z is 1.
  from.flareX = 1, from.flareY = 0, to.flareX = -1, to.flareY = 0;
  const std::vector<Keyframe> keyframes{{descriptorOf(from), 0}, {descriptorOf(to), 4}};
  const Descriptor middle = valuesAtFrame(catalog, keyframes, 2, Easing::linear);
  EXPECT_NEAR(at(middle, "0042").number, 0, 1e-12);
  EXPECT_NEAR(at(middle, "0043").number, 0, 1e-12);
  // A straight line would also pass through 0 at the middle; only the quarter tells them apart,
  // with 0.5 on the line and about 0.707 on the arc.
  const Descriptor quarter = valuesAtFrame(catalog, keyframes, 1, Easing::linear);
  EXPECT_NEAR(at(quarter, "0042").number, std::sqrt(0.5), 1e-12);
}

TEST_F(KeyframeMotionTest, TheCentreMovesStraightBetweenTwoKeyframes) {
  const std::vector<Keyframe> keyframes{{descriptorOf(first), 0}, {descriptorOf(last), 4}};
  for (const int32_t frame : {1, 2, 3}) {
    const Descriptor values = valuesAtFrame(catalog, keyframes, frame, Easing::linear);
    EXPECT_NEAR(at(values, "0050").number, frame / 4.0, 1e-12);
    EXPECT_NEAR(at(values, "0051").number, frame / 4.0, 1e-12);
  }
}

TEST_F(KeyframeMotionTest, TheCentreFollowsASmoothCurveThroughThreeKeyframes) {
  Values a = first, b = first, c = first;
  a.x = 0, b.x = 1, c.x = 0;    // out and back: the curve overshoots the straight line
  a.y = 0, b.y = 0.5, c.y = 1;  // on one line: the curve is that line
  const std::vector<Keyframe> keyframes{{descriptorOf(a), 0}, {descriptorOf(b), 10}, {descriptorOf(c), 20}};
  // Hermite at s = 1/2 with slopes (per segment) 1 at the start and 0 at the middle keyframe:
  // 1/8 * 1 + 1/2 * 1 = 0.625, where a straight line gives 0.5.
  const Descriptor quarter = valuesAtFrame(catalog, keyframes, 5, Easing::linear);
  EXPECT_NEAR(at(quarter, "0050").number, 0.625, 1e-12);
  EXPECT_NEAR(at(quarter, "0051").number, 0.25, 1e-12);
  // The second segment mirrors the first: 1/2 * 1 from the middle keyframe plus 1/8 * 1 from the
  // end slope of -1 is again 0.625.
  EXPECT_NEAR(at(valuesAtFrame(catalog, keyframes, 15, Easing::linear), "0050").number, 0.625, 1e-12);
  EXPECT_DOUBLE_EQ(at(valuesAtFrame(catalog, keyframes, 10, Easing::linear), "0050").number, 1);
}

}  // namespace
}  // namespace corvantix::hosts
