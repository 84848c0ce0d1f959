#pragma once

namespace corvantix {

// CIE 1931 2° standard observer: chromaticity (x, y) of the spectral locus from 380 nm to
// 780 nm in 5 nm steps (row k is 380 + 5k nm), to four decimals.
constexpr int kChromaticityRows = 81;

struct Chromaticity {
  float x, y;
};

extern const Chromaticity kSpectralLocus[kChromaticityRows];

}  // namespace corvantix
