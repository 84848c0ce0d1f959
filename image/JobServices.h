// What the job dispatcher needs from the host, as a record of function pointers the caller
// hands to RunJobs: host/ fills it for renders, tests install fakes, pyramid reductions run
// with none. A null entry means "no host" for that service:
//   abortRequested   - the host's abort test (null: never cancelled)
//   reportProgress   - the host's progress procedure, called with done and total as
//                      given (null: no report)
//   getResult        - the host result code of the current call (null: reads 0)
//   setResult        - writes the host result code (null: dropped)
//   requestBlock     - sets the host's in, out and mask rectangles to a block in image
//                      coordinates at the given sampling and calls advanceState; returns its
//                      result (null: nothing is requested, the result is 0)
//   allocateBuffer   - a locked, uncleared block of the host's buffer memory, its id in *id;
//                      null when the host refuses (null entry or refusal: zero-filled heap)
//   freeBuffer       - unlocks and frees a host buffer
//   showProgressText - the export's progress window: sets its percentage text and
//                      brings it to the top (null: no window)
//   completedLayers  - the export's count of finished layers (null: 0)
//   now              - a clock in seconds (null: the platform clock)
// Worker threads never touch this record: only the calling thread does.
#pragma once

#include <cstdint>

#include "image/Rect.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

// How blocks are asked of the host: the preview zoom as the sampling rate, and the pan.
struct HostSampling {
  int32_t zoom, panX, panY;
};

struct JobServices {
  bool (*abortRequested)();
  void (*reportProgress)(int32_t done, int32_t total);
  PiResult (*getResult)();
  void (*setResult)(PiResult result);
  PiResult (*requestBlock)(const Rect& imageBlock, const HostSampling& sampling);
  void* (*allocateBuffer)(int32_t bytes, PiBufferId* id);
  void (*freeBuffer)(PiBufferId id);
  void (*showProgressText)(const char* text);
  const int32_t* completedLayers;
  double (*now)();
};

// The calls the dispatcher makes, each with its "no host" behaviour.
bool hostAbortRequested(const JobServices& host);
void hostReportProgress(const JobServices& host, int32_t done, int32_t total);
PiResult hostResult(const JobServices& host);
void setHostResult(const JobServices& host, PiResult result);
PiResult hostRequestBlock(const JobServices& host, const Rect& imageBlock, const HostSampling& sampling);
double jobClockSeconds(const JobServices& host);

}  // namespace corvantix
