/*
 * Checks the two steps that turn keyframe arguments into frame numbers. parseKeyframeSpec splits a
 * text into a source and a frame, with -1 where none is given, and placeKeyframes then replaces
 * each -1 in the list or refuses the list with a message.
 */
#include <gtest/gtest.h>

#include "hosts/cli/KeyframePlacement.h"

namespace corvantix::hosts {
namespace {

TEST(KeyframePlacementTest, AFrameNumberFollowsTheLastAt) {
  struct Case {
    const char* text;
    const char* source;
    int32_t frame;
  };
  // The split happens only when digits follow the last @; otherwise the whole text, @ included,
  // stays the source, so file names may contain one.
  const Case cases[] = {
      {"warm.r4u@12", "warm.r4u", 12},
      {"warm.r4u", "warm.r4u", -1},
      {"sun radius=40@0", "sun radius=40", 0},
      {"me@home.json", "me@home.json", -1},
      {"odd@", "odd@", -1},
      {"a@b@3", "a@b", 3},
      {"x@-2", "x@-2", -1},
  };
  for (const Case& c : cases) {
    const KeyframeSpec spec = parseKeyframeSpec(c.text);
    EXPECT_EQ(spec.source, c.source) << c.text;
    EXPECT_EQ(spec.frame, c.frame) << c.text;
  }
}

TEST(KeyframePlacementTest, KeyframesWithoutANumberSpreadEvenlyBetweenTheirNeighbours) {
  struct Case {
    std::vector<int32_t> given;
    int32_t frames;
    std::vector<int32_t> placed;
  };
  // An open first keyframe goes to frame 0 and an open last one to frames - 1. With 20 given and
  // 31 frames, the last falls on 30 and the one between on 25.
  const Case cases[] = {
      {{-1, -1}, 24, {0, 23}},
      {{-1, -1, -1}, 11, {0, 5, 10}},
      {{-1, -1, -1, -1}, 10, {0, 3, 6, 9}},
      {{-1, 20, -1, -1}, 31, {0, 20, 25, 30}},
      {{4, -1, 8}, 10, {4, 6, 8}},
  };
  for (const Case& c : cases) {
    std::vector<KeyframeSpec> specs;
    for (const int32_t frame : c.given) specs.push_back({"k", frame});
    std::string error;
    ASSERT_TRUE(placeKeyframes(specs, c.frames, error)) << error;
    std::vector<int32_t> placed(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) placed[i] = specs[i].frame;
    EXPECT_EQ(placed, c.placed);
  }
}

TEST(KeyframePlacementTest, KeyframesOutOfOrderOrPastTheEndAreRefused) {
  struct Case {
    std::vector<int32_t> given;
    int32_t frames;
    const char* message;
  };
  // Frames count from 0, so 10 is already past the end of a run of 10.
  const Case cases[] = {
      {{-1}, 10, "at least two keyframes"},
      {{5, 3}, 10, "falls on frame 3, not after"},
      {{-1, 10}, 10, "past the last frame, 9"},
      {{-1, -1, -1}, 2, "falls on frame"},  // three keyframes cannot share two frames
  };
  for (const Case& c : cases) {
    std::vector<KeyframeSpec> specs;
    for (const int32_t frame : c.given) specs.push_back({"k", frame});
    std::string error;
    EXPECT_FALSE(placeKeyframes(specs, c.frames, error));
    // Only a part of the message is compared, so the rest of its wording may change.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace corvantix::hosts
