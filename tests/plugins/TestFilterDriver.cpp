// Entry point of the test filters: Start asks for the first block of the filter rectangle,
// each Continue filters the block it was given and asks for the next, until none is left.
// The data slot holds the index of the block being served.
#include "tests/plugins/TestFilter.h"

namespace {

constexpr int32_t kBlockSide = 128;

bool usesBigDocument(const FilterRecord& r) { return r.bigDocumentData && r.bigDocumentData->usesBigCoordinates; }

PiRect32 filterRect(const FilterRecord& r) {
  if (usesBigDocument(r)) return r.bigDocumentData->filterRect32;
  return {r.filterRect.top, r.filterRect.left, r.filterRect.bottom, r.filterRect.right};
}

PiPoint32 floatCoord(const FilterRecord& r) {
  if (usesBigDocument(r)) return r.bigDocumentData->floatCoord32;
  return {r.floatCoord.v, r.floatCoord.h};
}

void setRects(FilterRecord& r, const PiRect32& rect) {
  const PiRect32 mask = r.haveMask ? rect : PiRect32{};
  if (usesBigDocument(r)) {
    r.bigDocumentData->inRect32 = r.bigDocumentData->outRect32 = rect;
    r.bigDocumentData->maskRect32 = mask;
    return;
  }
  r.inRect = r.outRect = {int16_t(rect.top), int16_t(rect.left), int16_t(rect.bottom), int16_t(rect.right)};
  r.maskRect = {int16_t(mask.top), int16_t(mask.left), int16_t(mask.bottom), int16_t(mask.right)};
}

int32_t columnsOf(const PiRect32& rect) { return (rect.right - rect.left + kBlockSide - 1) / kBlockSide; }
int32_t blocksOf(const PiRect32& rect) {
  if (rect.bottom <= rect.top || rect.right <= rect.left) return 0;
  return columnsOf(rect) * ((rect.bottom - rect.top + kBlockSide - 1) / kBlockSide);
}

// The block in the filter rectangle, or in the document with a floating selection's shift.
PiRect32 block(const FilterRecord& r, int32_t index, bool shifted) {
  const PiRect32 filter = filterRect(r);
  const PiPoint32 origin = shifted ? floatCoord(r) : PiPoint32{0, 0};
  const int32_t top = filter.top + index / columnsOf(filter) * kBlockSide;
  const int32_t left = filter.left + index % columnsOf(filter) * kBlockSide;
  const int32_t bottom = top + kBlockSide < filter.bottom ? top + kBlockSide : filter.bottom;
  const int32_t right = left + kBlockSide < filter.right ? left + kBlockSide : filter.right;
  return {top + origin.v, left + origin.h, bottom + origin.v, right + origin.h};
}

void request(FilterRecord& r, int32_t index) {
  if (index >= blocksOf(filterRect(r))) {
    setRects(r, {});
    return;
  }
  setRects(r, block(r, index, true));
  r.inLoPlane = r.outLoPlane = 0;
  r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
  r.inputRate = r.maskRate = 1 << 16;
  r.inputPadding = r.outputPadding = r.maskPadding = kPiPaddingEdgeReplicate;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* hostRecord,
                                                                  intptr_t* dataSlot, int16_t* result) {
  *result = kPiNoError;
  if (selector == kPiSelectorAbout) return;
  FilterRecord& r = *static_cast<FilterRecord*>(hostRecord);
  switch (selector) {
    case kPiSelectorStart:
      *dataSlot = 0;
      request(r, 0);
      break;
    case kPiSelectorContinue: {
      if (!r.inData || !r.outData) {
        *result = kPiBadParameters;
        setRects(r, {});
        break;
      }
      const PiRect32 done = block(r, int32_t(*dataSlot), false);
      filterBlock(r, done.right - done.left, done.bottom - done.top);
      request(r, int32_t(++*dataSlot));
      break;
    }
    default:
      break;
  }
}
