/*
 * Tabulates a five-tap Lanczos filter for 128 sub-pixel positions. Each phase is averaged,
 * normalised to a total of 1 and stored as floats, from which both integer tables are then
 * derived.
 */
#include "image/ResampleWeights.h"

#include <cmath>

namespace corvantix {

namespace {
constexpr double kPi = 3.141592653;

// Zero is handled apart because the quotient would be 0 / 0 there; its limit is 1.
double sinc(double d) { return d == 0.0 ? 1.0 : std::sin(kPi * d) / (kPi * d); }

double lanczos2(double d) { return (d > -2.0 && d < 2.0) ? sinc(d) * sinc(d / 2.0) : 0.0; }

void fillIntegerForm(const float (&weights)[kResampleTaps][kResamplePhases], int phase, int32_t scale,
                     int32_t (&table)[kResampleTaps][kResamplePhases]) {
  int32_t sum = 0;
  for (int k = 0; k < kResampleTaps - 1; ++k) {
    table[k][phase] = int32_t(weights[k][phase] * double(scale));
    sum += table[k][phase];
  }
  // The last tap takes up what truncation lost: if the first four add up to 2040 of 2048, it
  // becomes 8.
  table[kResampleTaps - 1][phase] = scale - sum;
}
}  // namespace

void buildResampleWeights(ResampleWeights& weights) {
  for (int phase = 0; phase < kResamplePhases; ++phase) {
    // Average the kernel over 20 points across the pixel.
    const double t = phase / 128.0 - 2.0;
    double sums[kResampleTaps] = {};
    for (int j = 0; j < 20; ++j) {
      // At phase 0, tap 2 is sampled at distances from 0 to -19/21.
      const double d = t - j / 21.0;
      for (int k = 0; k < kResampleTaps; ++k) sums[k] += lanczos2(d + k);
    }
    const double norm = 1.0 / (sums[0] + sums[1] + sums[2] + sums[3] + sums[4]);
    double partial = 0.0;
    for (int k = 0; k < kResampleTaps - 1; ++k) {
      weights.weightsFloat[k][phase] = float(norm * sums[k]);
      partial += weights.weightsFloat[k][phase];
    }
    // Taken from the weights already rounded to float, so that their rounding does not shift the
    // total.
    weights.weightsFloat[kResampleTaps - 1][phase] = float(1.0 - partial);
    fillIntegerForm(weights.weightsFloat, phase, 2048, weights.weights2048);
    fillIntegerForm(weights.weightsFloat, phase, 32768, weights.weights32768);
  }
}

}  // namespace corvantix
