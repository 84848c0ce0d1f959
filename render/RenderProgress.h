// The passes of a render in the settings record, which the dispatcher's progress reports count in.
#pragma once

#include <cstdint>

#include "image/JobServices.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// passCount = max(passes, 1); a final render shows 2 % at once.
void startProgress(SettingsRecord& settings, int32_t passes, const JobServices& host);
// passNumber = min(n, passCount) for n > 0, else 1.
void setPassNumber(SettingsRecord& settings, int32_t n);
// No further reports.
void endProgress(SettingsRecord& settings);

}  // namespace corvantix
