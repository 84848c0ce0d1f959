// Timers by id on the layer's clock, real or virtual.
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/ui/CoreInternals.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiClock.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {

// The dialog is a plain pointer that this list does not own; forgetTimers drops a dialog's
// entries. setTimer keeps at most one entry for each pair of dialog and id.
struct Timer {
  Dialog* dialog;
  int32_t id;
  int32_t periodMs;
  int64_t dueMs;
};

std::vector<Timer> timers;
bool virtualClock = false;
int64_t virtualNowMs = 0;

int64_t realNowMs() {
  using namespace std::chrono;
  // The origin is taken once, on the first call, so times count up from about 0 and -1 stays free
  // to mean "no deadline".
  static const steady_clock::time_point origin = steady_clock::now();
  return duration_cast<milliseconds>(steady_clock::now() - origin).count();
}

// The earliest deadline, timers and tooltip alike; -1 for none.
int64_t nextDeadline() {
  int64_t next = tooltipDeadline();
  for (const Timer& timer : timers)
    if (next < 0 || timer.dueMs < next) next = timer.dueMs;
  return next;
}

// Delivers the timer that is due first by `now`, if any; the next period counts from now.
bool fireEarliest(int64_t now) {
  auto due =
      std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) { return a.dueMs < b.dueMs; });
  const int64_t tooltipDue = tooltipDeadline();
  // On a tie the timer goes before the tooltip: with both due at 100 and now at 100 the timer
  // fires, and the next call handles the tooltip.
  const bool timerFirst = due != timers.end() && due->dueMs <= now && (tooltipDue < 0 || due->dueMs <= tooltipDue);
  if (timerFirst) {
    // Everything needed from the entry is written or copied before the message goes out, since the
    // procedure may set or kill timers and so invalidate `due`.
    due->dueMs = now + std::max(due->periodMs, 1);
    Dialog& dialog = *due->dialog;
    Message message;
    message.kind = MessageKind::timer;
    message.id = due->id;
    sendMessage(dialog, message);
    return true;
  }
  if (tooltipDue >= 0 && tooltipDue <= now) {
    tooltipDeadlineReached();
    return true;
  }
  return false;
}

}  // namespace

int64_t uiClockMs() { return virtualClock ? virtualNowMs : realNowMs(); }

void useVirtualClock() {
  // Starting from the real time keeps the remaining delay of deadlines that are already set. A
  // repeated call leaves the virtual time alone.
  if (!virtualClock) virtualNowMs = realNowMs();
  virtualClock = true;
  native::scheduleWake(-1);
}

void advanceVirtualClock(int64_t ms) {
  const int64_t target = virtualNowMs + std::max<int64_t>(ms, 0);
  // The next deadline is asked for again each round, as a delivery may move, add or remove timers.
  // A 100 ms timer set at 0 and an advance of 250 from there fire it at 100 and 200; 300 is past
  // the target, and the clock ends at 250.
  for (int64_t next = nextDeadline(); next >= 0 && next <= target; next = nextDeadline()) {
    virtualNowMs = std::max(virtualNowMs, next);
    fireEarliest(virtualNowMs);
    processPostedMessages();
  }
  virtualNowMs = target;
}

void setTimer(Dialog& dialog, int32_t id, int32_t periodMs) {
  // A period of zero or less counts as 1 ms, here and when the timer is renewed, so a new deadline
  // lies past the current time and the delivery loops move on.
  const int64_t due = uiClockMs() + std::max(periodMs, 1);
  auto same =
      std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.dialog == &dialog && t.id == id; });
  if (same != timers.end()) {
    same->periodMs = periodMs;
    same->dueMs = due;
  } else {
    timers.push_back({&dialog, id, periodMs, due});
  }
  rescheduleWake();
}

void killTimer(Dialog& dialog, int32_t id) {
  std::erase_if(timers, [&](const Timer& t) { return t.dialog == &dialog && t.id == id; });
  rescheduleWake();
}

void forgetTimers(const Dialog& dialog) {
  std::erase_if(timers, [&](const Timer& t) { return t.dialog == &dialog; });
  rescheduleWake();
}

// Each timer that is due sends once, however many periods went by, as a window system
// coalesces them.
void processDueTimers() {
  if (virtualClock) return;
  const int64_t now = realNowMs();
  // One delivery per timer plus one for the tooltip bounds the pass. `now` stays fixed too, so a
  // 100 ms timer that is 350 ms late sends once and is next due at now + 100.
  const size_t limit = timers.size() + 1;
  for (size_t fired = 0; fired < limit && fireEarliest(now); ++fired) {
  }
  rescheduleWake();
}

void rescheduleWake() {
  if (virtualClock) return;
  const int64_t next = nextDeadline();
  // An overdue deadline asks for a wake after 0 ms, as a negative delay would cancel the wake
  // instead.
  native::scheduleWake(next < 0 ? -1 : std::max<int64_t>(next - realNowMs(), 0));
}

}  // namespace corvantix::ui
