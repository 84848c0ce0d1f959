/*
 * Turns keyframe texts into frame numbers in two steps that share one mark, a frame of -1 for none
 * given. Parsing leaves the mark where a text names no frame; placing replaces the marks and then
 * demands strictly increasing frames.
 */
#include "hosts/cli/KeyframePlacement.h"

#include <charconv>
#include <cmath>

namespace corvantix::hosts {

KeyframeSpec parseKeyframeSpec(const std::string& text) {
  KeyframeSpec spec{text, -1};
  const size_t at = text.rfind('@');
  if (at == std::string::npos || at + 1 == text.size()) return spec;
  int32_t frame = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data() + at + 1, end, frame);
  if (failure != std::errc() || stop != end || frame < 0) return spec;
  return {text.substr(0, at), frame};
}

bool placeKeyframes(std::vector<KeyframeSpec>& specs, int32_t frames, std::string& error) {
  if (specs.size() < 2) {
    error = "animate needs at least two keyframes";
    return false;
  }
  for (const KeyframeSpec& spec : specs)
    if (spec.frame >= frames) {
      error = "keyframe " + spec.source + "@" + std::to_string(spec.frame) + ": past the last frame, " +
              std::to_string(frames - 1);
      return false;
    }
  if (specs.front().frame < 0) specs.front().frame = 0;
  if (specs.back().frame < 0) specs.back().frame = frames - 1;
  // Both ends have frames by now, so each gap closes. Frames 0, -1, -1, 10 span 10 over 3 steps:
  // 3.33 rounds to 3 and 6.67 to 7.
  size_t known = 0;
  for (size_t next = 1; next < specs.size(); ++next) {
    if (specs[next].frame < 0) continue;
    const double from = specs[known].frame, span = double(specs[next].frame) - from, steps = double(next - known);
    for (size_t i = known + 1; i < next; ++i)
      specs[i].frame = int32_t(std::lround(from + span * double(i - known) / steps));
    known = next;
  }
  // Rounding can make neighbours meet too: three keyframes on two frames give 0, 1, 1.
  for (size_t i = 1; i < specs.size(); ++i)
    if (specs[i].frame <= specs[i - 1].frame) {
      error = "keyframe " + specs[i].source + " falls on frame " + std::to_string(specs[i].frame) + ", not after " +
              specs[i - 1].source + " on frame " + std::to_string(specs[i - 1].frame) +
              "; give fewer keyframes, more --frames or frames in increasing order";
      return false;
    }
  return true;
}

}  // namespace corvantix::hosts
