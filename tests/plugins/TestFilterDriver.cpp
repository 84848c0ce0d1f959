// Entry point of the test filters: Start asks for each block of the filter rectangle in turn
// through advanceState and filters it, as the real plug-in's final render does, then leaves
// the rectangles empty so that no Continue follows.
#include "tests/plugins/HostRects.h"
#include "tests/plugins/TestFilter.h"

namespace corvantix {

namespace {

constexpr int32_t kBlockSide = 128;

int32_t columnsOf(const PiRect32& rect) { return (rect.right - rect.left + kBlockSide - 1) / kBlockSide; }
int32_t blocksOf(const PiRect32& rect) {
  if (rect.bottom <= rect.top || rect.right <= rect.left) return 0;
  return columnsOf(rect) * ((rect.bottom - rect.top + kBlockSide - 1) / kBlockSide);
}

// The block in the filter rectangle, or in the document with a floating selection's shift.
PiRect32 block(const FilterRecord& r, int32_t index, bool shifted) {
  const PiRect32 filter = filterRectOf(r);
  const PiPoint32 origin = shifted ? floatCoordOf(r) : PiPoint32{0, 0};
  const int32_t top = filter.top + index / columnsOf(filter) * kBlockSide;
  const int32_t left = filter.left + index % columnsOf(filter) * kBlockSide;
  const int32_t bottom = top + kBlockSide < filter.bottom ? top + kBlockSide : filter.bottom;
  const int32_t right = left + kBlockSide < filter.right ? left + kBlockSide : filter.right;
  return {top + origin.v, left + origin.h, bottom + origin.v, right + origin.h};
}

void request(FilterRecord& r, int32_t index) {
  setRects(r, block(r, index, true));
  r.inLoPlane = r.outLoPlane = 0;
  r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
  r.inputRate = r.maskRate = 1 << 16;
  r.inputPadding = r.outputPadding = r.maskPadding = kPiPaddingEdgeReplicate;
}

}  // namespace

void filterMain(int16_t selector, void* hostRecord, intptr_t*, int16_t* result) {
  *result = kPiNoError;
  if (selector != kPiSelectorStart) return;
  FilterRecord& r = *static_cast<FilterRecord*>(hostRecord);
  if (!r.advanceState) {
    *result = kPiBadParameters;
    return;
  }
  for (int32_t index = 0; index < blocksOf(filterRectOf(r)) && *result == kPiNoError; ++index) {
    request(r, index);
    *result = r.advanceState();
    if (*result != kPiNoError) break;
    if (!r.inData || !r.outData) *result = kPiBadParameters;
    const PiRect32 done = block(r, index, false);
    if (*result == kPiNoError) filterBlock(r, done.right - done.left, done.bottom - done.top);
  }
  setRects(r, {});
}

}  // namespace corvantix

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* hostRecord,
                                                                  intptr_t* dataSlot, int16_t* result) {
  corvantix::filterMain(selector, hostRecord, dataSlot, result);
}
