/*
 * Keeps the pass count and the current pass in the settings record; startProgress must come first,
 * because setPassNumber limits its number to passCount.
 */
#include "render/RenderProgress.h"

#include <algorithm>

#include "image/Progress.h"

namespace corvantix {

void startProgress(SettingsRecord& settings, int32_t passes, const JobServices& host) {
  settings.passCount = std::max(passes, 1);
  if (settings.renderMode == kRenderFinal) reportProgressStart(host);
}

void setPassNumber(SettingsRecord& settings, int32_t n) {
  settings.passNumber = n > 0 ? std::min(n, settings.passCount) : 1;
}

// -1 lies outside the 1 to passCount that setPassNumber gives.
void endProgress(SettingsRecord& settings) { settings.passNumber = -1; }

}  // namespace corvantix
