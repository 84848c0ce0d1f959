/*
 * Turns the dispatcher's task counts into progress over all passes: thousandths for the host in
 * final renders, percentage text in buffer renders, nothing in previews. Task reports are limited
 * through dispatcher.lastProgressTime, held in whole seconds. Starting or restarting sets it a
 * second back, so the next finished task can report.
 */
#include "image/Progress.h"

#include <algorithm>
#include <cstdio>

#include "image/DispatcherState.h"
#include "image/SaturatingCast.h"

namespace corvantix {

namespace {
int32_t wholeSecondsAgo(const JobServices& host, double seconds) {
  return saturatingFloor(jobClockSeconds(host) - seconds);
}
}  // namespace

void reportProgressStart(const JobServices& host) {
  hostReportProgress(host, 2, 100);
  dispatcher.lastProgressTime = wholeSecondsAgo(host, 1.0);
}

void restartProgressClock(const JobServices& host) { dispatcher.lastProgressTime = wholeSecondsAgo(host, 1.0); }

void reportTaskProgress(const JobParameters& parameters, const JobServices& host) {
  if (parameters.passNumber < 1) return;
  const int32_t now = wholeSecondsAgo(host, 0.0);
  // The export's window shows its last percentage while the file is written: that must be 100.
  const bool exportRendered = parameters.renderMode == kRenderBuffer && parameters.passNumber >= parameters.passCount &&
                              dispatcher.tasksCompleted >= dispatcher.tasksTotal;
  // A second report within the same whole second is dropped, except the one that completes the
  // last pass of a buffer render.
  if (now <= dispatcher.lastProgressTime && !exportRendered) return;
  dispatcher.lastProgressTime = now;
  const double total = dispatcher.tasksTotal;
  // Pass 2 of 2 with 5 of 10 tasks done gives (10 + 5) / 20 = 0.75, so 750.
  const double fraction =
      ((parameters.passNumber - 1) * total + dispatcher.tasksCompleted) / (std::max(parameters.passCount, 1) * total);
  const int32_t perMille = saturatingTruncate(fraction * 1000.0);
  if (parameters.renderMode == kRenderFinal) {
    hostReportProgress(host, perMille + 1, 1000);
  } else if (parameters.renderMode == kRenderBuffer && host.showProgressText) {
    const int64_t layers = host.completedLayers ? *host.completedLayers : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", int((perMille + 1000 * layers) * 100 / 1000));
    host.showProgressText(text);
  }
}

}  // namespace corvantix
