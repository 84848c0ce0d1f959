// A filter for the command-line host's tests, carrying the real property list and terminology.
// It inverts the picture one row per Continue call (unselected pixels keep their value),
// reporting progress and honouring the abort test. CLI_TEST_FILTER picks a misbehaviour:
//   fail  - inverts the first row, then fails with code 3 at the second
//   wait  - creates the file named by CLI_TEST_FILTER_READY at Start, then keeps asking for the
//           first row until the abort test answers true (at most 30 s)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "pluginapi/FilterRecord.h"

namespace {

struct RunData {
  int32_t nextRow;
  int32_t waits;
};

constexpr int32_t kMostWaits = 3000;

const char* mode() {
  const char* chosen = std::getenv("CLI_TEST_FILTER");
  return chosen ? chosen : "";
}

bool big(const FilterRecord& r) { return r.bigDocumentData && r.bigDocumentData->usesBigCoordinates; }

PiRect32 filterRect(const FilterRecord& r) {
  if (big(r)) return r.bigDocumentData->filterRect32;
  return {r.filterRect.top, r.filterRect.left, r.filterRect.bottom, r.filterRect.right};
}

void setRects(FilterRecord& r, const PiRect32& area, const PiRect32& mask) {
  if (big(r)) {
    r.bigDocumentData->inRect32 = r.bigDocumentData->outRect32 = area;
    r.bigDocumentData->maskRect32 = mask;
    return;
  }
  r.inRect = r.outRect = {int16_t(area.top), int16_t(area.left), int16_t(area.bottom), int16_t(area.right)};
  r.maskRect = {int16_t(mask.top), int16_t(mask.left), int16_t(mask.bottom), int16_t(mask.right)};
}

void requestRow(FilterRecord& r, int32_t row) {
  const PiRect32 band{row, 0, row + 1, filterRect(r).right};
  setRects(r, band, r.haveMask ? band : PiRect32{});
  r.inLoPlane = r.outLoPlane = 0;
  r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
}

template <class Sample>
void invert(const FilterRecord& r, Sample full) {
  const int32_t samples = filterRect(r).right * r.planes;
  const auto* in = static_cast<const Sample*>(r.inData);
  auto* out = static_cast<Sample*>(r.outData);
  const auto* mask = static_cast<const uint8_t*>(r.maskData);
  for (int32_t i = 0; i < samples; ++i) out[i] = (mask && mask[i / r.planes] == 0) ? in[i] : Sample(full - in[i]);
}

void invertRow(const FilterRecord& r) {
  if (!r.inData || !r.outData) return;
  if (r.depth == 16) invert<uint16_t>(r, 32768);
  else if (r.depth == 32) invert<float>(r, 1.0f);
  else invert<uint8_t>(r, 255);
}

void signalReady() {
  if (const char* path = std::getenv("CLI_TEST_FILTER_READY"))
    if (std::FILE* file = std::fopen(path, "w")) std::fclose(file);
}

int16_t continueRun(FilterRecord& r, RunData& data) {
  const int32_t height = filterRect(r).bottom;
  if (r.abortProc()) return kPiUserCancelled;
  if (std::strcmp(mode(), "wait") == 0 && data.waits < kMostWaits) {
    ++data.waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return kPiNoError;  // the same row is asked for again
  }
  if (std::strcmp(mode(), "fail") == 0 && data.nextRow == 1) return kPiFailedReported;
  invertRow(r);
  r.progressProc(++data.nextRow, height);
  if (data.nextRow < height) requestRow(r, data.nextRow);
  else setRects(r, {}, {});
  return kPiNoError;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* hostRecord,
                                                                  intptr_t* dataSlot, int16_t* result) {
  *result = kPiNoError;
  if (selector == kPiSelectorAbout) return;
  FilterRecord& r = *static_cast<FilterRecord*>(hostRecord);
  if (!*dataSlot) {
    PiHandle handle = r.handleProcs->newProc(sizeof(RunData));
    if (!handle) {
      *result = kPiOutOfMemory;
      return;
    }
    *dataSlot = reinterpret_cast<intptr_t>(handle);
  }
  const auto handle = reinterpret_cast<PiHandle>(*dataSlot);
  auto* data = reinterpret_cast<RunData*>(r.handleProcs->lockProc(handle, false));
  switch (selector) {
    case kPiSelectorStart:
      *data = {0, 0};
      if (std::strcmp(mode(), "wait") == 0) signalReady();
      r.progressProc(0, filterRect(r).bottom);
      requestRow(r, 0);
      break;
    case kPiSelectorContinue:
      *result = continueRun(r, *data);
      if (*result != kPiNoError) setRects(r, {}, {});
      break;
  }
  r.handleProcs->unlockProc(handle);
}
