// Whether this processor has 256-bit integer lanes (AVX2), asked once: the renderer's wide paths
// are compiled for them alongside the portable ones and chosen at run time.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANTIX_WIDE_LANES 1

namespace corvantix {

inline bool haveWideLanes() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
}

}  // namespace corvantix

#endif
