// The filter's progress as a bar on standard error, drawn only when that is a terminal.
#pragma once

#include <cstdint>

namespace corvantix::hosts {

bool progressBarWanted();
void showProgress(int32_t done, int32_t total);
// Clears the bar's line if one was drawn.
void endProgress();

}  // namespace corvantix::hosts
