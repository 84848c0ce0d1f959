// A minimal filter for the engine's tests: it inverts the image one row per Continue call
// (unselected pixels keep their value), keeps a run counter in its Parameters handle, draws two
// pixels through displayPixels at Start and records the run as a descriptor at Finish.
#include "pluginapi/FilterRecord.h"
#include "tests/plugins/RowFilter.h"

namespace corvantix {

namespace {

struct ProbeParameters {
  int32_t runs;
};
struct ProbeData {
  int32_t nextRow;
};

// Keeps a handle that already exists, so its contents carry over from call to call. On failure it
// sets result but never resets it to success, which lets filterMain make two allocations and test
// the shared result once.
PiHandle ensure(FilterRecord& r, PiHandle handle, int32_t size, int16_t& result) {
  if (handle) return handle;
  handle = r.handleProcs->newProc(size);
  if (!handle) result = kPiOutOfMemory;
  return handle;
}

void drawTwoPixels(FilterRecord& r) {
  if (!r.displayPixels) return;
  static const uint8_t planes[6] = {255, 0, 0, 0, 0, 255};  // red plane, green plane, blue plane
  // The planes lie one after another, two bytes each: red {255, 0}, green {0, 0}, blue {0, 255}.
  // The left pixel is therefore red and the right one blue.
  PiPixelMap map{1, {0, 0, 1, 2}, kPiModeRgb, 2, 1, 2, const_cast<uint8_t*>(planes)};
  const PiRect32 source{0, 0, 1, 2};
  r.displayPixels(&map, &source, 1, 2, nullptr);
}

void recordRun(FilterRecord& r, int32_t runs) {
  PiDescriptorParameters* d = r.descriptorParameters;
  if (!d) return;
  PiWriteDescriptorProcs* w = d->writeDescriptorProcs;
  PiWriteToken token = w->openWriteDescriptorProc();
  w->putIntegerProc(token, piKey("runs"), runs);
  w->putBooleanProc(token, piKey("done"), true);
  const double half = 0.5;
  w->putFloatProc(token, piKey("half"), &half);
  w->putEnumeratedProc(token, piKey("sgky"), piKey("sgty"), piKey("sg07"));
  // The old descriptor goes first, because closing the token stores the new handle in the same
  // field and would lose the old one.
  if (d->descriptor) r.handleProcs->disposeProc(d->descriptor);
  d->descriptor = nullptr;
  w->closeWriteDescriptorProc(token, &d->descriptor);
  d->recordInfo = kPiRecordDialogOptional;
}

}  // namespace

void filterMain(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* result) {
  *result = kPiNoError;
  // About leaves before hostRecord is read as a FilterRecord and before a handle is created.
  if (selector == kPiSelectorAbout) return;
  FilterRecord& r = *static_cast<FilterRecord*>(hostRecord);
  r.parameters = ensure(r, r.parameters, sizeof(ProbeParameters), *result);
  *dataSlot = reinterpret_cast<intptr_t>(ensure(r, reinterpret_cast<PiHandle>(*dataSlot), sizeof(ProbeData), *result));
  if (*result != kPiNoError) return;
  auto* parameters = reinterpret_cast<ProbeParameters*>(r.handleProcs->lockProc(r.parameters, false));
  auto* data = reinterpret_cast<ProbeData*>(r.handleProcs->lockProc(reinterpret_cast<PiHandle>(*dataSlot), false));
  const int32_t height = filterRectOf(r).bottom;

  switch (selector) {
    case kPiSelectorStart:
      // The count lives in the Parameters handle and grows from run to run, while nextRow starts
      // again at 0.
      ++parameters->runs;
      data->nextRow = 0;
      r.progressProc(0, height);
      drawTwoPixels(r);
      requestRow(r, 0);
      break;
    case kPiSelectorContinue:
      if (r.abortProc()) {
        *result = kPiUserCancelled;
        // Leaves through break, not return, so that both handles are still unlocked below.
        clearRects(r);
        break;
      }
      invertRow(r);
      // After the increment nextRow is both the number of rows done and the next row's index. With
      // height 3, successive calls report 1, 2 and 3; the first two request rows 1 and 2, the
      // third clears the rectangles.
      r.progressProc(++data->nextRow, height);
      if (data->nextRow < height)
        requestRow(r, data->nextRow);
      else
        clearRects(r);
      break;
    case kPiSelectorFinish: recordRun(r, parameters->runs); break;
  }
  r.handleProcs->unlockProc(r.parameters);
  r.handleProcs->unlockProc(reinterpret_cast<PiHandle>(*dataSlot));
}

}  // namespace corvantix

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* hostRecord,
                                                                  intptr_t* dataSlot, int16_t* result) {
  corvantix::filterMain(selector, hostRecord, dataSlot, result);
}
