// Progress of a render: passes of the current operation, and the dispatcher's report
// after each finished task (at most once per second of the job clock).
#pragma once

#include <cstdint>

#include "settings/SettingsRecord.h"

namespace corvantix {

// passCount = max(passes, 1); a final render shows 2 % at once.
void startProgress(SettingsRecord& settings, int32_t passes);
// passNumber = min(n, passCount) for n > 0, else 1.
void setPassNumber(SettingsRecord& settings, int32_t n);
// No further reports.
void endProgress(SettingsRecord& settings);

// Lets the first finished task of a dispatch report at once.
void restartProgressClock();
// Called after every finished task; settings may be null (no report).
void reportTaskProgress(const SettingsRecord* settings);

}  // namespace corvantix
