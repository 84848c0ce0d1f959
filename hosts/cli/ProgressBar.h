// The filter's progress as a bar on standard error, drawn only when that is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace corvantix::hosts {

bool progressBarWanted();
// Text drawn before the bar, such as the picture of a batch in progress; empty: none.
void setProgressLabel(const std::string& label);
void showProgress(int32_t done, int32_t total);
// Clears the bar's line if one was drawn.
void endProgress();

}  // namespace corvantix::hosts
