#include "platform/Threads.h"

#include <limits.h>
#include <pthread.h>

#include <new>
#include <vector>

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

namespace {
struct ThreadStart {
  void (*entry)(void*);
  void* argument;
};

void* runThread(void* raw) {
  ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  start.entry(start.argument);
  return nullptr;
}

// Threads not yet joined. Only the calling thread starts and joins threads.
std::vector<pthread_t>& startedThreads() {
  static std::vector<pthread_t> threads;
  return threads;
}

// Gives back the stacks of threads that have already ended, so a long dispatch holds only
// those still running.
void reapEndedThreads(std::vector<pthread_t>& threads) {
  std::erase_if(threads, [](pthread_t thread) { return pthread_tryjoin_np(thread, nullptr) == 0; });
}
}  // namespace

bool startThread(void (*entry)(void*), void* argument, size_t stackBytes) {
  std::vector<pthread_t>& threads = startedThreads();
  reapEndedThreads(threads);
  try {
    threads.reserve(threads.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto* start = new (std::nothrow) ThreadStart{entry, argument};
  if (!start) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    delete start;
    return false;
  }
  const size_t minimum = size_t(PTHREAD_STACK_MIN);
  pthread_attr_setstacksize(&attributes, stackBytes < minimum ? minimum : stackBytes);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, runThread, start) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    delete start;
    return false;
  }
  threads.push_back(thread);
  return true;
}

void joinStartedThreads() {
  for (pthread_t thread : startedThreads()) pthread_join(thread, nullptr);
  startedThreads().clear();
}

}  // namespace corvantix
