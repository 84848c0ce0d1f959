/*
 * Checks the rectangle arithmetic against values worked out by hand; rectangles list top, left,
 * bottom, right, while offsets and insets take the horizontal amount first.
 */
#include <gtest/gtest.h>

#include "image/RectHelpers.h"

namespace corvantix {

namespace {
void expectRect(const Rect& r, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  EXPECT_TRUE(rectsEqual(r, Rect{top, left, bottom, right}))
      << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right;
}
}  // namespace

TEST(RectHelpers, EmptinessAndEquality) {
  EXPECT_TRUE(isEmptyRect(Rect{0, 0, 0, 5}));
  EXPECT_TRUE(isEmptyRect(Rect{0, 5, 3, 5}));
  EXPECT_TRUE(isEmptyRect(Rect{4, 0, 3, 5}));
  EXPECT_FALSE(isEmptyRect(Rect{0, 0, 1, 1}));
  EXPECT_FALSE(rectsEqual(Rect{0, 0, 1, 1}, Rect{0, 0, 1, 2}));
}

TEST(RectHelpers, Arithmetic) {
  expectRect(intersectRects(Rect{0, 0, 10, 10}, Rect{5, -3, 20, 8}), 5, 0, 10, 8);
  EXPECT_TRUE(isEmptyRect(intersectRects(Rect{0, 0, 10, 10}, Rect{20, 20, 30, 30})));
  expectRect(offsetRect(Rect{1, 2, 3, 4}, 10, 100), 101, 12, 103, 14);
  expectRect(insetRect(Rect{0, 0, 10, 20}, 2, 1), 1, 2, 9, 18);
  expectRect(rectAtOrigin(Rect{5, 7, 15, 27}), 0, 0, 10, 20);
  // Centres: (0 + 100) / 2 - 11 / 2 = 45 and (10 + 50) / 2 - 20 / 2 = 20.
  expectRect(centerRectIn(Rect{0, 0, 11, 20}, Rect{0, 10, 100, 50}), 45, 20, 56, 40);
  // The height of 100 is cut to 30, the width of 50 is already below 80, and the top left corner
  // stays put.
  expectRect(limitRectSize(Rect{3, 4, 103, 54}, Rect{0, 0, 30, 80}), 3, 4, 33, 54);
  expectRect(scaleRect(Rect{10, -20, 30, 41}, 1, 2), 5, -10, 15, 20);
  // A divisor of 0 counts as 1, so only the multiplication remains.
  expectRect(scaleRect(Rect{1, 2, 3, 4}, 3, 0), 3, 6, 9, 12);
  // 2000000000 x 3 does not fit in 32 bits, so the product needs a wider type before the division.
  expectRect(scaleRect(Rect{0, 0, 2000000000, 3}, 3, 4), 0, 0, 1500000000, 2);
}

}  // namespace corvantix
