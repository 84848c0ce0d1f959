#include "image/JobServices.h"

#include "platform/Clock.h"

namespace corvantix {

JobServices jobServices{};

bool hostAbortRequested() { return jobServices.abortRequested && jobServices.abortRequested(); }

void hostReportProgress(int32_t done, int32_t total) {
  if (jobServices.reportProgress) jobServices.reportProgress(done, total);
}

PiResult hostResult() { return jobServices.getResult ? jobServices.getResult() : kPiNoError; }

void setHostResult(PiResult result) {
  if (jobServices.setResult) jobServices.setResult(result);
}

PiResult hostRequestBlock(const Rect& imageBlock) {
  return jobServices.requestBlock ? jobServices.requestBlock(imageBlock) : kPiNoError;
}

double jobClockSeconds() { return jobServices.now ? jobServices.now() : clockSeconds(); }

}  // namespace corvantix
