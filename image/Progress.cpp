#include "image/Progress.h"

#include <algorithm>
#include <cstdio>

#include "image/DispatcherState.h"
#include "image/JobServices.h"
#include "image/SaturatingCast.h"

namespace corvantix {

namespace {
int32_t wholeSecondsAgo(double seconds) { return saturatingFloor(jobClockSeconds() - seconds); }
}  // namespace

void startProgress(SettingsRecord& settings, int32_t passes) {
  settings.passCount = std::max(passes, 1);
  if (settings.renderMode != kRenderFinal) return;
  hostReportProgress(2, 100);
  dispatcher.lastProgressTime = wholeSecondsAgo(1.0);
}

void setPassNumber(SettingsRecord& settings, int32_t n) {
  settings.passNumber = n > 0 ? std::min(n, settings.passCount) : 1;
}

void endProgress(SettingsRecord& settings) { settings.passNumber = -1; }

void restartProgressClock() { dispatcher.lastProgressTime = wholeSecondsAgo(1.0); }

void reportTaskProgress(const SettingsRecord* settings) {
  if (!settings || settings->passNumber < 1) return;
  const int32_t now = wholeSecondsAgo(0.0);
  if (now <= dispatcher.lastProgressTime) return;
  dispatcher.lastProgressTime = now;
  const double total = dispatcher.tasksTotal;
  const double fraction =
      ((settings->passNumber - 1) * total + dispatcher.tasksCompleted) / (std::max(settings->passCount, 1) * total);
  const int32_t perMille = saturatingTruncate(fraction * 1000.0);
  if (settings->renderMode == kRenderFinal) {
    hostReportProgress(perMille + 1, 1000);
  } else if (settings->renderMode == kRenderBuffer && jobServices.showProgressText) {
    const int64_t layers = jobServices.completedLayers ? *jobServices.completedLayers : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", int((perMille + 1000 * layers) * 100 / 1000));
    jobServices.showProgressText(text);
  }
}

}  // namespace corvantix
