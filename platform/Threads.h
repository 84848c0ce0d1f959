// Threads and auto-reset events in the shape the job dispatcher needs: joinable threads with
// a chosen stack size, events that wake exactly one waiter, and a wait for whichever
// of several events is signalled first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvantix {

struct PlatformEvent;
using EventHandle = PlatformEvent*;

// An auto-reset event, initially unsignalled; null when out of memory. One thread at a time
// waits for it.
EventHandle createEvent();
void closeEvent(EventHandle event);
void setEvent(EventHandle event);
void resetEvent(EventHandle event);

// Blocks until the event is signalled, and consumes the signal.
void waitForEvent(EventHandle event);

// Blocks until one of the events is signalled, consumes that signal and returns
// its index; the lowest index wins when several are signalled.
int waitForAnyEvent(const EventHandle* events, int count);

// One step of a short busy wait for another running thread: a processor pause, and now and then
// the processor given up, in case the awaited thread waits for it.
void pauseProcessor(uint32_t step);

struct PlatformThread;
using ThreadHandle = PlatformThread*;

// Starts a thread running entry(argument). The stack is at least stackBytes
// (raised to the system minimum). Null when no thread could be made.
ThreadHandle startThread(void (*entry)(void*), void* argument, size_t stackBytes);

// Lets the threads run on the processors the calling thread may run on now, as threads it started
// now would (threads kept from earlier keep the mask they were started with otherwise). When the
// calling thread is held to some of the machine's processors and there are at least as many
// threads as those, each thread gets one of them, in turn: threads that seldom sleep stay where
// the scheduler first put them, and on two processors beside two busy threads two of them on one
// processor got a third of it each while a busy thread had the other to itself.
void spreadOverCallerProcessors(const ThreadHandle* threads, int count);

// Waits until the thread has ended (one that has signalled its work done may still run our
// code on its way out) and gives back what it held.
void joinThread(ThreadHandle thread);

}  // namespace corvantix
