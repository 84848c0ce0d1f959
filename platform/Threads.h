// Threads and auto-reset events in the shape the job dispatcher needs: threads with
// a chosen stack size, events that wake exactly one waiter, and a wait for whichever
// of several events is signalled first.
#pragma once

#include <cstddef>

namespace corvantix {

struct PlatformEvent;
using EventHandle = PlatformEvent*;

// An auto-reset event, initially unsignalled; null when out of memory.
EventHandle createEvent();
void closeEvent(EventHandle event);
void setEvent(EventHandle event);
void resetEvent(EventHandle event);

// Blocks until the event is signalled, and consumes the signal.
void waitForEvent(EventHandle event);

// Blocks until one of the events is signalled, consumes that signal and returns
// its index; the lowest index wins when several are signalled.
int waitForAnyEvent(const EventHandle* events, int count);

// Starts a thread running entry(argument). The stack is at least stackBytes
// (raised to the system minimum). False when no thread could be made.
bool startThread(void (*entry)(void*), void* argument, size_t stackBytes);

// Waits until every thread started so far has ended: one that has signalled its work
// done still runs our code on its way out.
void joinStartedThreads();

}  // namespace corvantix
