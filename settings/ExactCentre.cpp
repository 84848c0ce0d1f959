/*
 * Carries the centre's float bits through big-endian integers with bit_cast, so nothing is
 * rounded, and lets agrees decide for each axis whether the block's value is taken.
 */
#include "settings/ExactCentre.h"

#include <bit>
#include <cmath>

#include "settings/SettingsStream.h"

namespace corvantix {

namespace {

constexpr int32_t kExactCentreTag = 0x43767843;  // "CvxC"

// The finite test comes first, so centreInStream never receives a NaN or infinity from the block.
bool agrees(float exact, float fromStream) {
  return std::isfinite(exact) && centreInStream(exact) == centreInStream(fromStream);
}

}  // namespace

void writeExactCentre(const SettingsRecord& settings, BigEndianWriter& out) {
  putInt32(out, kExactCentreTag);
  putUint32(out, std::bit_cast<uint32_t>(settings.xCenter));
  putUint32(out, std::bit_cast<uint32_t>(settings.yCenter));
}

void readExactCentre(BigEndianReader& in, SettingsRecord& settings) {
  int32_t tag, x, y;
  // All reads finish before any assignment, so a block cut short changes neither axis.
  if (!readInt32(in, tag) || tag != kExactCentreTag || !readInt32(in, x) || !readInt32(in, y)) return;
  const float exactX = std::bit_cast<float>(x), exactY = std::bit_cast<float>(y);
  if (agrees(exactX, settings.xCenter)) settings.xCenter = exactX;
  if (agrees(exactY, settings.yCenter)) settings.yCenter = exactY;
}

}  // namespace corvantix
