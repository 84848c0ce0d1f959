// A filter for the command-line host's tests, carrying the real property list and terminology.
// It inverts the picture one row per Continue call (unselected pixels keep their value),
// reporting progress and honouring the abort test. CLI_TEST_FILTER picks a misbehaviour:
//   fail  - inverts the first row, then fails with code 3 at the second
//   nomemory - fails with kPiOutOfMemory at the first row, as when its own memory runs out
//   wait  - creates the file named by CLI_TEST_FILTER_READY at Start, then keeps asking for the
//           first row until the abort test answers true (at most 30 s)
// CLI_TEST_FILTER_AT=N keeps the misbehaviour to the Nth run since the library was loaded.
// CLI_TEST_FILTER_LOG names a file that gets a line "WIDTHxHEIGHT" at every Start.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "pluginapi/FilterRecord.h"
#include "tests/plugins/RowFilter.h"

namespace corvantix {

namespace {

struct RunData {
  int32_t nextRow;
  int32_t waits;
};

constexpr int32_t kMostWaits = 3000;

int32_t runsStarted = 0;  // lives as long as the library stays loaded

bool misbehaves(const char* how) {
  const char* chosen = std::getenv("CLI_TEST_FILTER");
  const char* at = std::getenv("CLI_TEST_FILTER_AT");
  return chosen && std::strcmp(chosen, how) == 0 && (!at || std::atoi(at) == runsStarted);
}

void logStart(const FilterRecord& r) {
  if (const char* path = std::getenv("CLI_TEST_FILTER_LOG"))
    std::ofstream(path, std::ios::app) << filterRectOf(r).right << "x" << filterRectOf(r).bottom << "\n";
}

void signalReady() {
  if (const char* path = std::getenv("CLI_TEST_FILTER_READY"))
    if (std::FILE* file = std::fopen(path, "w")) std::fclose(file);
}

int16_t continueRun(FilterRecord& r, RunData& data) {
  const int32_t height = filterRectOf(r).bottom;
  if (r.abortProc()) return kPiUserCancelled;
  if (misbehaves("wait") && data.waits < kMostWaits) {
    ++data.waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return kPiNoError;  // the same row is asked for again
  }
  if (misbehaves("fail") && data.nextRow == 1) return kPiFailedReported;
  if (misbehaves("nomemory")) return kPiOutOfMemory;
  invertRow(r);
  r.progressProc(++data.nextRow, height);
  if (data.nextRow < height)
    requestRow(r, data.nextRow);
  else
    clearRects(r);
  return kPiNoError;
}

}  // namespace

void filterMain(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* result) {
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
      ++runsStarted;
      logStart(r);
      if (misbehaves("wait")) signalReady();
      r.progressProc(0, filterRectOf(r).bottom);
      requestRow(r, 0);
      break;
    case kPiSelectorContinue:
      *result = continueRun(r, *data);
      if (*result != kPiNoError) clearRects(r);
      break;
  }
  r.handleProcs->unlockProc(handle);
}

}  // namespace corvantix

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* hostRecord,
                                                                  intptr_t* dataSlot, int16_t* result) {
  corvantix::filterMain(selector, hostRecord, dataSlot, result);
}
