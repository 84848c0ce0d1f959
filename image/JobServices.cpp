/*
 * Forwards each dispatcher call to its entry in the host record, testing the pointer first, so
 * that an empty record gives neutral answers: not aborted, kPiNoError, nothing reported or stored,
 * and the platform clock for the time.
 */
#include "image/JobServices.h"

#include "platform/Clock.h"

namespace corvantix {

bool hostAbortRequested(const JobServices& host) { return host.abortRequested && host.abortRequested(); }

void hostReportProgress(const JobServices& host, int32_t done, int32_t total) {
  if (host.reportProgress) host.reportProgress(done, total);
}

PiResult hostResult(const JobServices& host) { return host.getResult ? host.getResult() : kPiNoError; }

void setHostResult(const JobServices& host, PiResult result) {
  if (host.setResult) host.setResult(result);
}

PiResult hostRequestBlock(const JobServices& host, const Rect& imageBlock, const HostSampling& sampling) {
  return host.requestBlock ? host.requestBlock(imageBlock, sampling) : kPiNoError;
}

double jobClockSeconds(const JobServices& host) { return host.now ? host.now() : clockSeconds(); }

}  // namespace corvantix
