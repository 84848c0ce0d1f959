/*
 * Checks the five-tap resampling weights, stored by tap and phase as floats and as integers with
 * full scales of 2048 and 32768, for their sums and against reference values.
 */
#include <gtest/gtest.h>

#include "image/ResampleWeights.h"

namespace corvantix {

namespace {
ResampleWeights builtWeights() {
  ResampleWeights w;
  buildResampleWeights(w);
  return w;
}
}  // namespace

TEST(ResampleWeights, EveryPhaseSumsToOneInEachForm) {
  const ResampleWeights w = builtWeights();
  for (int phase = 0; phase < kResamplePhases; ++phase) {
    float floats = 0.0f;
    int32_t sum2048 = 0, sum32768 = 0;
    for (int k = 0; k < kResampleTaps; ++k) {
      floats += w.weightsFloat[k][phase];
      sum2048 += w.weights2048[k][phase];
      sum32768 += w.weights32768[k][phase];
    }
    EXPECT_NEAR(floats, 1.0f, 1e-6f) << phase;
    // The integer sums must be exact: with a total of 2047, dividing by the full scale of 2048
    // would darken flat areas.
    EXPECT_EQ(sum2048, 2048) << phase;
    EXPECT_EQ(sum32768, 32768) << phase;
  }
}

TEST(ResampleWeights, ReferenceValues) {
  const ResampleWeights w = builtWeights();
  const struct {
    int phase;
    float weights[5];
  } references[] = {
      {0, {0.0f, -0.04649f, 0.59439f, 0.49727f, -0.04517f}},
      {64, {-0.01351f, 0.11643f, 0.8485f, 0.05623f, -0.00765f}},
      {127, {-0.04661f, 0.58666f, 0.50542f, -0.04547f, 0.0f}},
  };
  for (const auto& r : references)
    for (int k = 0; k < kResampleTaps; ++k)
      EXPECT_NEAR(w.weightsFloat[k][r.phase], r.weights[k], 6e-5f) << "phase " << r.phase << " table " << k;
  // Here the float weights times 2048 are cut towards zero: 0.8485 gives 1737.7 and so 1737,
  // -0.01351 gives -27.7 and so -27.
  const int32_t phase64[] = {-27, 238, 1737, 115, -15};
  for (int k = 0; k < kResampleTaps; ++k) EXPECT_EQ(w.weights2048[k][64], phase64[k]) << k;
}

}  // namespace corvantix
