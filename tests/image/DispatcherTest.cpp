#include "FakeHost.h"

#include <unistd.h>

#include <set>

#include "BufferFixtures.h"
#include "image/DispatchTimes.h"
#include "image/Pyramid.h"
#include "image/TaskLayout.h"

namespace corvantix {

TEST(TaskLayout, ThreeHundredByOneThirtyIsSixTasks) {
  const TaskLayout layout = makeTaskLayout(Rect{10, 20, 140, 320});
  EXPECT_EQ(layout.layoutWidth, 300);
  EXPECT_EQ(layout.layoutHeight, 130);
  EXPECT_EQ(layout.tilesAcross, 3);
  EXPECT_EQ(layout.taskCount, 6);
  EXPECT_EQ(layout.tileSize, 128);
  const TaskLayout last = layoutForTask(layout, 5);
  EXPECT_EQ(last.taskIndex, 5);
  EXPECT_TRUE((last.block == Rect{128, 256, 130, 300}));  // 44 x 2
  EXPECT_TRUE((layoutForTask(layout, 1).block == Rect{0, 128, 128, 256}));
  EXPECT_EQ(makeTaskLayout(Rect{5, 5, 5, 100}).taskCount, 0);
}

TEST(ThreadCount, OnePerProcessorAtMostOnePerTaskAndNeverAboveAHundred) {
  const struct {
    int32_t processors, tasks, threads;
  } cases[] = {{8, 3, 3}, {8, 1000, 8}, {0, 1000, 1}, {-2, 5, 1}, {500, 1000, 100}, {8, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(threadCountFor(c.processors, c.tasks), c.threads) << c.processors;
}

TEST_F(DispatcherTest, FinalRenderRequestsEachBlockTwiceAndCompositesEveryPixelOnce) {
  const Rect jobRect{10, 20, 140, 320};
  host.sampling = HostSampling{2, 6, -4};
  ASSERT_EQ(renderBands(jobRect), kPiNoError);
  EXPECT_EQ(dispatcher.threadCount, 4);
  EXPECT_EQ(dispatcher.tasksCompleted, 6);
  EXPECT_EQ(composites, 6);
  EXPECT_TRUE(compositedOnlyOnCallingThread);
  EXPECT_EQ(pixelsCompositedOnce(), 300 * 130);
  ASSERT_EQ(host.requests.size(), 12u);
  // The first four tasks start in order, in image coordinates.
  for (int32_t i = 0; i < 4; ++i) {
    const Rect expected = offsetRect(layoutForTask(makeTaskLayout(jobRect), i).block, 20, 10);
    EXPECT_TRUE((host.requests[size_t(i)] == expected)) << i;
  }
  // Every request, the first and the one before compositing, at the dispatch's sampling.
  for (const HostSampling& s : host.samplings) EXPECT_TRUE(s.zoom == 2 && s.panX == 6 && s.panY == -4);
  for (size_t i = 0; i < tasks.size(); ++i) EXPECT_NE(tasks[i].worker, callingThread) << i;
  EXPECT_EQ(tasks[5].gridColumns, 46);
  EXPECT_EQ(tasks[5].gridRows, 4);
  EXPECT_EQ(host.allocations, 6);
  EXPECT_EQ(host.frees, 6);
}

// Each block is copied from the host once, before it renders, by its worker or (when the worker
// has not begun by the next request) by the calling thread, and no block is requested while a
// copy runs: a host's block is valid only until the next request.
TEST_F(DispatcherTest, EachBlockIsCopiedInOnceBeforeTheNextRequest) {
  for (const int microseconds : {0, 300}) {
    host.copyMicroseconds = microseconds;
    ASSERT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiNoError);
    EXPECT_EQ(requestsDuringCopies.load(), 0) << microseconds;
    for (size_t i = 0; i < tasks.size(); ++i) {
      EXPECT_EQ(tasks[i].copiesIn.load(), 1) << i;
      EXPECT_TRUE(tasks[i].renderedAfterCopyIn) << i;
    }
    EXPECT_EQ(composites, 40 * (microseconds ? 2 : 1));
  }
}

// Jobs are prepared beyond the running ones and a worker that finishes takes the next itself, so
// while the calling thread is held up writing the first finished block back, more tasks run than
// there are workers (handed one task each by the calling thread, four workers would stop at four).
TEST_F(DispatcherTest, WorkersGoOnWhileTheCallingThreadIsHeldUp) {
  host.holdFirstCompositeUntil = 4 + 1;
  ASSERT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiNoError);
  EXPECT_TRUE(host.holdReleased);
  EXPECT_EQ(pixelsCompositedOnce(), 512 * 1280);
  EXPECT_EQ(host.allocations, host.frees);
}

// The workers are started once and serve every later dispatch: four dispatches of 40 tasks on
// four workers run 160 tasks on four threads.
TEST_F(DispatcherTest, LaterDispatchesReuseTheSameWorkers) {
  std::set<std::thread::id> workers;
  int mostTasksOnAThread = 0;
  for (int run = 0; run < 4; ++run) {
    ASSERT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiNoError);
    for (const TaskRecord& t : tasks) {
      workers.insert(t.worker);
      mostTasksOnAThread = std::max(mostTasksOnAThread, t.earlierTasksOfItsThread + 1);
    }
  }
  EXPECT_LE(workers.size(), 4u);
  EXPECT_GE(mostTasksOnAThread, 40);
}

// Kept workers run where threads started by the calling thread now would: on the processors it
// is limited to (as under taskset, or a benchmark's one-processor run).
TEST_F(DispatcherTest, KeptWorkersFollowTheCallingThreadsProcessors) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  ASSERT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiNoError);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const PiResult limited = renderBands(Rect{0, 0, 512, 1280});
  sched_setaffinity(0, sizeof all, &all);
  ASSERT_EQ(limited, kPiNoError);
  for (const TaskRecord& t : tasks) EXPECT_EQ(t.processorsAllowed, 1);
  ASSERT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiNoError);
  // Back where it started: on every one of those processors, unless they are only some of the
  // machine's (a run under taskset) and no more than the fixture's four workers, which then have
  // one each.
  const int started = CPU_COUNT(&all);
  const bool oneEach = started > 1 && started <= 4 && started < sysconf(_SC_NPROCESSORS_ONLN);
  for (const TaskRecord& t : tasks) {
    EXPECT_EQ(t.processorsAllowed, oneEach ? 1 : started);
    if (oneEach) {
      EXPECT_TRUE(CPU_ISSET(t.onlyProcessor, &all)) << t.onlyProcessor;
    }
  }
}

// Held to two of the machine's processors, two workers have one each; on the whole machine again
// they may run on every processor.
TEST_F(DispatcherTest, WorkersHeldToSomeProcessorsHaveOneEach) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "needs three processors";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int c = 0; c < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++c)
    if (CPU_ISSET(c, &all)) CPU_SET(c, &two);
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  resetDispatcher(2);
  const PiResult limited = renderBands(Rect{0, 0, 512, 1280});
  sched_setaffinity(0, sizeof all, &all);
  ASSERT_EQ(limited, kPiNoError);
  std::set<std::thread::id> workers;
  std::set<int> processors;
  for (const TaskRecord& t : tasks) {
    ASSERT_EQ(t.processorsAllowed, 1);
    EXPECT_TRUE(CPU_ISSET(t.onlyProcessor, &two)) << t.onlyProcessor;
    workers.insert(t.worker);
    processors.insert(t.onlyProcessor);
  }
  EXPECT_EQ(processors.size(), workers.size());

  resetDispatcher(2);
  ASSERT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiNoError);
  for (const TaskRecord& t : tasks) EXPECT_EQ(t.processorsAllowed, CPU_COUNT(&all));
}

TEST_F(DispatcherTest, EachDispatchAccountsItsOwnCallingThreadTime) {
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(renderBands(Rect{0, 0, 300, 700}), kPiNoError);
    const DispatchTimes& t = dispatchTimes;
    EXPECT_GT(t.wallSeconds, 0) << run;
    EXPECT_GT(t.handOverSeconds, 0) << run;
    EXPECT_GE(t.requestSeconds, 0) << run;
    EXPECT_GE(t.bandSeconds, 0) << run;
    EXPECT_LE(t.requestSeconds + t.bandSeconds + t.handOverSeconds + t.copyWaitSeconds + t.workerWaitSeconds,
              t.wallSeconds)
        << run;
  }
  char text[256];
  describeDispatchTimes(text, sizeof text);
  EXPECT_NE(std::string(text).find("18 tasks on 4 threads"), std::string::npos) << text;
}

TEST_F(DispatcherTest, BufferRenderCompositesWithoutAskingTheHostAgain) {
  host.settings.renderMode = kRenderBuffer;
  host.refuseBuffers = true;  // grids then come from the heap, cleared
  ASSERT_EQ(renderBands(Rect{0, 0, 130, 300}), kPiNoError);
  EXPECT_EQ(host.requests.size(), 6u);
  EXPECT_EQ(pixelsCompositedOnce(), 300 * 130);
  for (const TaskRecord& t : tasks) EXPECT_TRUE(t.gridWasClear);
  EXPECT_EQ(host.allocations, 0);
}

TEST_F(DispatcherTest, ThreadCountFollowsTheRecordedProcessors) {
  resetDispatcher(8);
  ASSERT_EQ(renderBands(Rect{0, 0, 128, 384}), kPiNoError);
  EXPECT_EQ(dispatcher.threadCount, 3);
  ASSERT_EQ(renderBands(Rect{0, 0, 128 * 25, 128 * 40}), kPiNoError);
  EXPECT_EQ(dispatcher.tasksTotal, 1000);
  EXPECT_EQ(dispatcher.threadCount, 8);
  EXPECT_LE(mostRunning.load(), 8);
  EXPECT_LE(host.mostGridsHeld, inFlightLimitFor(8));
  EXPECT_EQ(composites, 3 + 1000);
  resetDispatcher(0);
  ASSERT_EQ(renderBands(Rect{0, 0, 300, 300}), kPiNoError);
  EXPECT_EQ(dispatcher.threadCount, 1);
}

// Four threads, 40 tasks; the host cancels at the second finished task. The tasks started by then
// finish (those no worker has begun, at once), only the first is composited, no block is asked
// of the host after the cancel, and every finished task still reports progress.
TEST_F(DispatcherTest, CancelLetsTheStartedTasksFinishAndStartsNoMore) {
  host.abortFromCall = 2;
  host.settings.passNumber = 1;
  host.clockStep = 1.0;
  EXPECT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiUserCancelled);
  EXPECT_EQ(host.result, kPiUserCancelled);
  EXPECT_EQ(host.requests.size(), host.requestsAtCancel);
  // At most the jobs in flight when the cancel came, and the one the first finish made room for.
  EXPECT_LE(dispatcher.tasksStarted, inFlightLimitFor(4) + 1);
  EXPECT_EQ(dispatcher.tasksCompleted, dispatcher.tasksStarted);
  EXPECT_EQ(composites, 1);
  EXPECT_EQ(host.progress.size(), size_t(dispatcher.tasksCompleted));
  EXPECT_EQ(host.allocations, host.frees);

  // The cancel stays until the next filter run resets the dispatcher.
  host.abortFromCall = 0;
  EXPECT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiUserCancelled);
  EXPECT_EQ(dispatcher.tasksStarted, 4);
  EXPECT_EQ(composites, 1);

  host.result = kPiNoError;
  resetDispatcher(4);
  EXPECT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiNoError);
  EXPECT_EQ(composites, 1 + 40);
}

TEST_F(DispatcherTest, AnEarlierUserCancelResultCancelsAFinalRender) {
  host.result = kPiUserCancelled;
  EXPECT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiUserCancelled);
  EXPECT_EQ(dispatcher.tasksStarted, 4);
  EXPECT_EQ(composites, 0);
}

TEST_F(DispatcherTest, PreviewsNeverAskTheHostAboutCancel) {
  host.settings.renderMode = kRenderPreview;
  host.abortFromCall = 1;
  ASSERT_EQ(renderBands(Rect{0, 0, 512, 1280}), kPiNoError);
  EXPECT_EQ(host.abortCalls, 0);
  EXPECT_EQ(composites, 40);
}

// The third request fails: that task never starts, the two before it finish (composited when a
// worker had begun them, else at once and untouched), and the host's code ends the dispatch.
TEST_F(DispatcherTest, AFailedBlockRequestEndsTheDispatchWithTheHostCode) {
  host.failRequestAt = 3;
  EXPECT_EQ(renderBands(Rect{0, 0, 512, 1280}), PiResult(-1));
  EXPECT_EQ(host.result, -1);
  EXPECT_EQ(dispatcher.tasksStarted, 2);
  EXPECT_EQ(dispatcher.tasksCompleted, 2);
  EXPECT_EQ(composites, bodiesRun.load());
  EXPECT_EQ(host.allocations, host.frees);
}

// Running out of memory on a worker thread must not end the process: that task's block stays
// uncomposited, the tasks already running are waited for, and the dispatch fails with -108.
TEST_F(DispatcherTest, ATaskThatRunsOutOfMemoryEndsTheDispatchWithOutOfMemory) {
  host.throwingTask = 2;
  const Rect jobRect{0, 0, 256, 768};
  EXPECT_EQ(renderBands(jobRect), kPiOutOfMemory);
  EXPECT_EQ(host.result, kPiOutOfMemory);
  EXPECT_EQ(dispatcher.tasksCompleted, dispatcher.tasksStarted);
  const Rect thrown = layoutForTask(makeTaskLayout(jobRect), 2).block;
  for (int32_t y = thrown.top; y < thrown.bottom; ++y)
    for (int32_t x = thrown.left; x < thrown.right; ++x)
      ASSERT_EQ(coverage[size_t(y * rectWidth(jobRect) + x)], 0) << x << "," << y;
  EXPECT_EQ(host.allocations, host.frees);
}

TEST_F(DispatcherTest, EmptyJobRectangleRunsNothing) {
  EXPECT_EQ(renderBands(Rect{0, 0, 0, 100}), kPiNoError);
  EXPECT_EQ(dispatcher.tasksTotal, 0);
  EXPECT_TRUE(host.requests.empty());
}

// A pyramid cut short would leave levels unwritten, so a render cancel does not stop it.
TEST_F(DispatcherTest, PyramidReductionRunsToTheEndAfterACancel) {
  host.abortFromCall = 1;
  renderBands(Rect{0, 0, 512, 1280});
  ASSERT_TRUE(dispatcher.cancelled);
  const size_t requestsBefore = host.requests.size();
  const int abortsBefore = host.abortCalls;
  OwnedBuffer b(1000, 600, kPixelRGBA8);
  fillLevel(*b, 0, RgbaFloat{200.0f / 255, 0, 0, 1});
  ASSERT_EQ(buildPyramid(*b), kPiNoError);
  EXPECT_EQ(redOf(readRaw8(*b, 1, 499, 299)), 201);  // in the level's last task
  // Reductions neither request blocks nor poll for a cancel.
  EXPECT_EQ(host.requests.size(), requestsBefore);
  EXPECT_EQ(host.abortCalls, abortsBefore);
}

}  // namespace corvantix
