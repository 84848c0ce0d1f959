// The clock of the layer's timers and tooltips. Tests replace it by a virtual one that moves
// only when told, so that nothing waits for real time.
#pragma once

#include <cstdint>

namespace corvantix::ui {

int64_t uiClockMs();

void useVirtualClock();
// Moves the virtual clock on, delivering every timer due on the way in order, each followed
// by the messages it posted.
void advanceVirtualClock(int64_t ms);

}  // namespace corvantix::ui
