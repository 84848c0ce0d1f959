/*
 * Classifies the host's samples: a float mode or depth 32 alone means floating point, 16-bit needs
 * both mode and depth, the rest is eight-bit.
 */
#include "host/HostPixels.h"

#include "host/CallContext.h"

namespace corvantix {

DepthClass hostDepthClass() {
  const FilterRecord& record = *filterRecord();
  if (record.imageMode == kPiModeGray32 || record.imageMode == kPiModeRgb96 || record.depth == 32)
    return DepthClass::floatingPoint;
  if ((record.imageMode == kPiModeGray16 || record.imageMode == kPiModeRgb48) && record.depth == 16)
    return DepthClass::sixteenBit;
  return DepthClass::eightBit;
}

}  // namespace corvantix
