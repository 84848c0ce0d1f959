#include "platform/Threads.h"

#include <limits.h>
#include <pthread.h>

#include <new>

namespace corvantix {

// One lock and one condition for every event: waiting for any of several events
// then needs no registration, and the lock is held only to flip a flag.
namespace {
pthread_mutex_t eventLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t eventSignalled = PTHREAD_COND_INITIALIZER;
}  // namespace

struct PlatformEvent {
  bool signalled;
};

EventHandle createEvent() { return new (std::nothrow) PlatformEvent{false}; }

void closeEvent(EventHandle event) { delete event; }

void setEvent(EventHandle event) {
  pthread_mutex_lock(&eventLock);
  event->signalled = true;
  pthread_mutex_unlock(&eventLock);
  // The event may be closed as soon as the lock is released; the condition is global.
  pthread_cond_broadcast(&eventSignalled);
}

void resetEvent(EventHandle event) {
  pthread_mutex_lock(&eventLock);
  event->signalled = false;
  pthread_mutex_unlock(&eventLock);
}

void waitForEvent(EventHandle event) { waitForAnyEvent(&event, 1); }

int waitForAnyEvent(const EventHandle* events, int count) {
  pthread_mutex_lock(&eventLock);
  for (;;) {
    for (int i = 0; i < count; ++i) {
      if (events[i]->signalled) {
        events[i]->signalled = false;
        pthread_mutex_unlock(&eventLock);
        return i;
      }
    }
    pthread_cond_wait(&eventSignalled, &eventLock);
  }
}

struct PlatformThread {
  pthread_t thread;
  void (*entry)(void*);
  void* argument;
};

namespace {
void* runThread(void* raw) {
  const PlatformThread& thread = *static_cast<PlatformThread*>(raw);
  thread.entry(thread.argument);
  return nullptr;
}
}  // namespace

ThreadHandle startThread(void (*entry)(void*), void* argument, size_t stackBytes) {
  auto* thread = new (std::nothrow) PlatformThread{pthread_t{}, entry, argument};
  if (!thread) return nullptr;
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

void joinThread(ThreadHandle thread) {
  pthread_join(thread->thread, nullptr);
  delete thread;
}

}  // namespace corvantix
