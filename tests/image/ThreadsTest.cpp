/*
 * Checks events, threads and the processor count against the operating system. Threads report to
 * the test through events, and the data they share with it lives on the test's stack, so that data
 * must outlast them. A signal only says that a result is ready; joining is what shows that a
 * thread has ended.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ProcessorCount.h"
#include "platform/Threads.h"

namespace corvantix {

TEST(Events, WaitForAnyReturnsTheSignalledEventAndConsumesIt) {
  EventHandle events[3] = {createEvent(), createEvent(), createEvent()};
  setEvent(events[2]);
  EXPECT_EQ(waitForAnyEvent(events, 3), 2);
  setEvent(events[0]);
  setEvent(events[2]);
  // With two events signalled the lower index comes first, and the other stays signalled for the
  // next wait.
  EXPECT_EQ(waitForAnyEvent(events, 3), 0);
  EXPECT_EQ(waitForAnyEvent(events, 3), 2);
  setEvent(events[1]);
  resetEvent(events[1]);
  setEvent(events[0]);
  EXPECT_EQ(waitForAnyEvent(events, 3), 0);
  for (EventHandle e : events) closeEvent(e);
}

namespace {
struct StackProbe {
  EventHandle done;
  size_t stackBytes;
};

void probeStack(void* raw) {
  auto& probe = *static_cast<StackProbe*>(raw);
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  pthread_attr_getstacksize(&attributes, &probe.stackBytes);
  pthread_attr_destroy(&attributes);
  // Signalled last, because the test reads stackBytes once its wait returns.
  setEvent(probe.done);
}
}  // namespace

TEST(Threads, ThreadGetsTheRequestedStackAndSignalsBack) {
  StackProbe probe{createEvent(), 0};
  const ThreadHandle thread = startThread(probeStack, &probe, 200000);
  ASSERT_TRUE(thread);
  waitForEvent(probe.done);
  // The size may be rounded up; the upper bound rules out the default of several megabytes that is
  // usual on Linux.
  EXPECT_GE(probe.stackBytes, 200000u);
  EXPECT_LT(probe.stackBytes, 1000000u);
  closeEvent(probe.done);
  joinThread(thread);
}

namespace {
struct LingeringWorker {
  EventHandle done;
  std::atomic<bool> left{false};
};

// Signals first and only then finishes, as a worker does.
void signalThenLinger(void* raw) {
  auto& worker = *static_cast<LingeringWorker*>(raw);
  setEvent(worker.done);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  worker.left = true;
}
}  // namespace

TEST(Threads, JoiningWaitsForThreadsStillOnTheirWayOut) {
  LingeringWorker workers[3];
  ThreadHandle threads[3];
  for (int i = 0; i < 3; ++i) {
    workers[i].done = createEvent();
    threads[i] = startThread(signalThenLinger, &workers[i], 200000);
    ASSERT_TRUE(threads[i]);
  }
  for (auto& worker : workers) waitForEvent(worker.done);
  // The workers may still be sleeping here, so it is the joins that guarantee left is true below.
  for (ThreadHandle thread : threads) joinThread(thread);
  for (auto& worker : workers) {
    EXPECT_TRUE(worker.left);
    closeEvent(worker.done);
  }
}

TEST(ProcessorCount, FollowsTheAffinityMask) {
  EXPECT_GE(processorCount(), 1);
  int32_t pinned = 0;
  // An affinity call with 0 applies to the calling thread, so a short-lived thread is pinned and
  // the test's own thread keeps its mask. If pinning fails, pinned stays 0 and the check fails.
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) pinned = processorCount();
  }).join();
  EXPECT_EQ(pinned, 1);
}

}  // namespace corvantix
