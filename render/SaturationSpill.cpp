#include "render/SaturationSpill.h"

namespace corvantix {

namespace {

constexpr int kRed = 0, kGreen = 1, kBlue = 2, kNone = -1;

// By the mask of channels over maxv (red 1, green 2, blue 4): with one channel over, both others
// get half the spill and may cascade (first into second, then back); with two over, the third
// gets all of it.
struct SpillRule {
  int first, second;
};

constexpr SpillRule kSpillRules[8] = {
    {kNone, kNone},   // 0: none over
    {kGreen, kBlue},  // 1: red
    {kRed, kBlue},    // 2: green
    {kBlue, kNone},   // 3: red and green
    {kRed, kGreen},   // 4: blue
    {kGreen, kNone},  // 5: red and blue
    {kRed, kNone},    // 6: green and blue
    {kNone, kNone},   // 7: all over
};

}  // namespace

void saturationSpill(Light& light, int64_t maxv, bool cascades) {
  int64_t over = 0;
  int mask = 0;
  for (int c = 0; c < kChannels; ++c) {
    if (light.channel[c] > maxv) {
      over += 3 * (light.channel[c] - maxv);
      mask |= 1 << c;
    }
  }
  const int64_t spill = (over * 60) >> 8;
  const int64_t half = spill >> 1;
  const SpillRule& rule = kSpillRules[mask];
  if (rule.first == kNone) return;
  int64_t* channel = light.channel;
  if (rule.second == kNone) {
    channel[rule.first] += spill;
    return;
  }
  channel[rule.first] += half;
  channel[rule.second] += half;
  if (!cascades) return;
  if (channel[rule.first] > maxv) channel[rule.second] += channel[rule.first] - maxv;
  if (channel[rule.second] > maxv) channel[rule.first] += channel[rule.second] - maxv;
}

}  // namespace corvantix
