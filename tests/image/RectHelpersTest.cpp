/*
 * Checks rectangle emptiness, intersection and offsetting with fields ordered top, left, bottom,
 * right.
 */
#include <gtest/gtest.h>

#include "image/RectHelpers.h"

namespace corvantix {

namespace {
void expectRect(const Rect& r, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  EXPECT_TRUE((r == Rect{top, left, bottom, right})) << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right;
}
}  // namespace

TEST(RectHelpers, Emptiness) {
  EXPECT_TRUE(isEmptyRect(Rect{0, 0, 0, 5}));
  EXPECT_TRUE(isEmptyRect(Rect{0, 5, 3, 5}));
  // Bottom 3 lies above top 4, so inverted rectangles count as empty too.
  EXPECT_TRUE(isEmptyRect(Rect{4, 0, 3, 5}));
  EXPECT_FALSE(isEmptyRect(Rect{0, 0, 1, 1}));
}

TEST(RectHelpers, Arithmetic) {
  expectRect(intersectRects(Rect{0, 0, 10, 10}, Rect{5, -3, 20, 8}), 5, 0, 10, 8);
  EXPECT_TRUE(isEmptyRect(intersectRects(Rect{0, 0, 10, 10}, Rect{20, 20, 30, 30})));
  // The horizontal shift comes first, unlike the field order: left 2 + 10 = 12, top 1 + 100 = 101.
  expectRect(offsetRect(Rect{1, 2, 3, 4}, 10, 100), 101, 12, 103, 14);
}

}  // namespace corvantix
