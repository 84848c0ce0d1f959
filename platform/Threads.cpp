#include "platform/Threads.h"

#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <new>

namespace corvantix {

// One lock for every event, held only to flip a flag; each waiting thread has a condition of its
// own, which only the events it waits for signal. A condition shared by all would wake every
// idle worker of the pool at each hand-over.
namespace {
pthread_mutex_t eventLock = PTHREAD_MUTEX_INITIALIZER;

// On the waiting thread's stack, and pointed at by events only while it waits: no thread-local
// storage, which a host that unloads the plug-in would leave dangling in every thread.
struct Waiter {
  pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
  ~Waiter() { pthread_cond_destroy(&wake); }
};
}  // namespace

struct PlatformEvent {
  bool signalled;
  Waiter* waiter;  // the thread blocked on this event, if any; one at a time
};

EventHandle createEvent() { return new (std::nothrow) PlatformEvent{false, nullptr}; }

void closeEvent(EventHandle event) { delete event; }

void setEvent(EventHandle event) {
  pthread_mutex_lock(&eventLock);
  event->signalled = true;
  // Under the lock: neither the waiter nor the event can be gone before.
  if (event->waiter) pthread_cond_signal(&event->waiter->wake);
  pthread_mutex_unlock(&eventLock);
}

void resetEvent(EventHandle event) {
  pthread_mutex_lock(&eventLock);
  event->signalled = false;
  pthread_mutex_unlock(&eventLock);
}

void waitForEvent(EventHandle event) { waitForAnyEvent(&event, 1); }

int waitForAnyEvent(const EventHandle* events, int count) {
  Waiter self;
  pthread_mutex_lock(&eventLock);
  int found = -1;
  for (;;) {
    for (int i = 0; i < count && found < 0; ++i)
      if (events[i]->signalled) found = i;
    if (found >= 0) break;
    for (int i = 0; i < count; ++i) events[i]->waiter = &self;
    pthread_cond_wait(&self.wake, &eventLock);
  }
  for (int i = 0; i < count; ++i)
    if (events[i]->waiter == &self) events[i]->waiter = nullptr;
  events[found]->signalled = false;
  pthread_mutex_unlock(&eventLock);
  return found;
}

void pauseProcessor(uint32_t step) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
  if (step % 64 == 0) sched_yield();
}

struct PlatformThread {
  pthread_t thread;
  void (*entry)(void*);
  void* argument;
  cpu_set_t processors;  // as it was started with or last given
};

namespace {
void* runThread(void* raw) {
  const PlatformThread& thread = *static_cast<PlatformThread*>(raw);
  thread.entry(thread.argument);
  return nullptr;
}
}  // namespace

ThreadHandle startThread(void (*entry)(void*), void* argument, size_t stackBytes) {
  auto* thread = new (std::nothrow) PlatformThread{pthread_t{}, entry, argument, cpu_set_t{}};
  if (!thread) return nullptr;
  pthread_getaffinity_np(pthread_self(), sizeof thread->processors, &thread->processors);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    delete thread;
    return nullptr;
  }
  const size_t minimum = size_t(PTHREAD_STACK_MIN);
  pthread_attr_setstacksize(&attributes, stackBytes < minimum ? minimum : stackBytes);
  const bool started = pthread_create(&thread->thread, &attributes, runThread, thread) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    delete thread;
    return nullptr;
  }
  return thread;
}

void spreadOverCallerProcessors(const ThreadHandle* threads, int count) {
  cpu_set_t caller;
  if (pthread_getaffinity_np(pthread_self(), sizeof caller, &caller) != 0) return;
  int processors[CPU_SETSIZE];
  int available = 0;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &caller)) processors[available++] = c;
  // Held to some of the machine's processors (taskset, a container's cpuset), the threads have no
  // others to be moved to; on the whole machine the scheduler may move them where it sees room.
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  const bool oneEach = available > 1 && count >= available && available < online;
  for (int i = 0; i < count; ++i) {
    PlatformThread* thread = threads[i];
    if (!thread) continue;
    cpu_set_t wanted = caller;
    if (oneEach) {
      CPU_ZERO(&wanted);
      CPU_SET(processors[i % available], &wanted);
    }
    if (CPU_EQUAL(&thread->processors, &wanted)) continue;
    if (pthread_setaffinity_np(thread->thread, sizeof wanted, &wanted) == 0) thread->processors = wanted;
  }
}

void joinThread(ThreadHandle thread) {
  pthread_join(thread->thread, nullptr);
  delete thread;
}

}  // namespace corvantix
