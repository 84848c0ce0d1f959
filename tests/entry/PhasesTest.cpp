/*
 * Sends selectors to the real plug-in, singly or as whole runs, and checks what each phase leaves
 * in the handles, the rectangles, the buffer counters and the cache. Prepare creates the handles
 * and loads the defaults, Start settles the settings and renders, Continue answers with empty
 * rectangles, and Finish gives back the run's memory. Calls are linked by the state the engine
 * holds, so controls and documents must be set before the call they are meant to affect. The
 * fixture gives each test a new engine and cache folder, but inside a test the cache of one run
 * reaches the next.
 */
#include "EntryFixture.h"

#include <filesystem>

#include "settings/SettingsDefaults.h"

namespace corvantix::hosts {

namespace {

using Phases = EntryTest;

// These are the first calls on a new engine, so no Parameters or Prepare call has created the
// handles yet. Start and Finish must report that and not create them.
TEST_F(Phases, PhasesNeedingLockedHandlesReportBadParametersWithoutThem) {
  EXPECT_EQ(call(kPiSelectorStart), kPiBadParameters);
  EXPECT_EQ(call(kPiSelectorFinish), kPiBadParameters);
  EXPECT_EQ(engineParametersHandle(*engine), nullptr);
}

TEST_F(Phases, AboutAndUnknownSelectorsTouchNothing) {
  EXPECT_EQ(call(kPiSelectorAbout), kPiNoError);
  EXPECT_EQ(call(42), kPiNoError);
  EXPECT_EQ(engineParametersHandle(*engine), nullptr);
  // The counter also catches a handle that was allocated and disposed of again, which the null
  // check above would miss.
  EXPECT_EQ(engine->counters.handleAllocations, 0);
}

TEST_F(Phases, FailingHandleAllocationReportsOutOfMemory) {
  // The plug-in needs two handles: 0 makes the first allocation fail, 1 lets the first succeed and
  // fails the second. A new engine each time starts the allocations afresh.
  for (int32_t succeeding : {0, 1}) {
    SCOPED_TRACE(succeeding);
    std::string error;
    engine = openEngine(std::getenv("CORVANTIX_PLUGIN"), error);
    engine->document = makeDocument(40, 30, kPiModeRgb);
    engine->controls.handleAllocationsBeforeFailure = succeeding;
    EXPECT_EQ(call(kPiSelectorParameters), kPiOutOfMemory);
    EXPECT_EQ(engineDataHandle(*engine), nullptr);
  }
}

TEST_F(Phases, PrepareCreatesHandlesLoadsDefaultsAndSizesTheRun) {
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  SettingsRecord* s = settings();
  ASSERT_NE(s, nullptr);
  // Expected values come from prepareSettings itself and so follow a change of the defaults; the
  // literals 38 and 1 at the end of the test do not.
  SettingsRecord expected{};
  prepareSettings(expected);
  EXPECT_EQ(s->sunRadius, expected.sunRadius);
  EXPECT_EQ(s->flareCount, expected.flareCount);
  EXPECT_EQ(s->sunRed, expected.sunRed);
  // The centre starts in the middle of the 40 by 30 document: 40 / 2 = 20 and 30 / 2 = 15.
  EXPECT_EQ(s->xCenterPixel, 20);
  EXPECT_EQ(s->yCenterPixel, 15);
  EXPECT_EQ(engine->record.bufferSpace, 0);
  // Twice the image at one byte per channel: 2 x 40 x 30 x 3 = 7200 bytes.
  EXPECT_EQ(engine->record.maxSpace, 2 * 40 * 30 * 3);

  // The next run starts from the defaults again, whatever the last one used.
  s->sunRadius = 300;
  s->glue = 12;
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  EXPECT_EQ(settings()->sunRadius, 38);
  EXPECT_EQ(settings()->glue, 1);
}

TEST_F(Phases, HandlesAndSettingsSurviveBetweenRuns) {
  ASSERT_EQ(engineRun(*engine, false), kPiNoError);
  const PiHandle parameters = engineParametersHandle(*engine);
  const PiHandle data = engineDataHandle(*engine);
  ASSERT_NE(parameters, nullptr);
  ASSERT_NE(data, nullptr);
  // Changed after the run has ended, to show that a lone Continue does not load the settings
  // again.
  settings()->spikeCount = 7;
  EXPECT_EQ(call(kPiSelectorContinue), kPiNoError);
  EXPECT_EQ(settings()->spikeCount, 7);

  ASSERT_EQ(engineRun(*engine, false), kPiNoError);
  // The same handle values are expected, so the second run has to reuse the handles and not
  // replace them.
  EXPECT_EQ(engineParametersHandle(*engine), parameters);
  EXPECT_EQ(engineDataHandle(*engine), data);
  EXPECT_EQ(engine->counters.liveBuffers, 0) << "Finish returns the run's memory";
  EXPECT_EQ(engineHandleLockCount(*engine, parameters), 0) << "every call unlocks what it locked";
  EXPECT_EQ(engineHandleLockCount(*engine, data), 0);
}

TEST_F(Phases, ContinueAnswersWithEmptyRectangles) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    engine->controls.bigDocument = big;
    ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
    // Both sets of rectangles get non-empty values first. An empty one afterwards proves that
    // Continue cleared it, and a surviving 4 proves that it was left alone.
    engine->record.inRect = engine->record.outRect = engine->record.maskRect = {1, 2, 3, 4};
    engine->record.bigDocumentData->inRect32 = {1, 2, 3, 4};
    engine->record.bigDocumentData->outRect32 = {1, 2, 3, 4};
    engine->record.bigDocumentData->maskRect32 = {1, 2, 3, 4};
    ASSERT_EQ(call(kPiSelectorContinue), kPiNoError);
    const PiRect32 empty{0, 0, 0, 0};
    // The 16-bit rectangle is widened so that one comparison serves both kinds of document.
    const PiRect32 in = big ? engine->record.bigDocumentData->inRect32
                            : PiRect32{engine->record.inRect.top, engine->record.inRect.left,
                                       engine->record.inRect.bottom, engine->record.inRect.right};
    EXPECT_EQ(std::memcmp(&in, &empty, sizeof empty), 0);
    if (big) {
      EXPECT_EQ(engine->record.bigDocumentData->maskRect32.right, 0);
      EXPECT_EQ(engine->record.inRect.right, 4) << "the 16-bit rectangles are not the host's in big documents";
    } else {
      EXPECT_EQ(engine->record.maskRect.right, 0);
      EXPECT_EQ(engine->record.outRect.bottom, 0);
    }
  }
}

TEST_F(Phases, HostWithoutAdvanceStateIsRefusedWithTheMessage) {
  engine->controls.noAdvanceState = true;
  engine->controls.checkProperties = false;
  // Prepare still succeeds on such a host; the refusal belongs to Start.
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  testing::internal::CaptureStderr();
  EXPECT_EQ(call(kPiSelectorStart), kPiRefusedReported);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("Plug-in error"), std::string::npos) << message;
  EXPECT_NE(message.find("does not support enough of the Photoshop 3.0 plug-in standard"), std::string::npos);
  EXPECT_EQ(engine->counters.liveBuffers, 0);
}

TEST_F(Phases, MultichannelImagesAreRefusedSilently) {
  engine->document = makeDocument(40, 30, kPiModeMultichannel);
  // With the property check off, the plug-in has to refuse the mode itself. The next test covers
  // the host's refusal.
  engine->controls.checkProperties = false;
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  testing::internal::CaptureStderr();
  EXPECT_EQ(call(kPiSelectorStart), kPiRefusedReported);
  // The result code is the same as for a host without advance state, so the empty error output is
  // what tells the two refusals apart.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Phases, TheHostRefusesMultichannelFromThePropertyList) {
  engine->document = makeDocument(40, 30, kPiModeMultichannel);
  // checkPlugin returns an empty text if the plug-in may run, otherwise the reason against it.
  // RGB96 is accepted through the property list's second enabling expression, which names it.
  EXPECT_NE(checkPlugin(engine->plugin, engine->document, kPiCaseFlatImageNoSelection), "");
  engine->document = makeDocument(40, 30, kPiModeRgb96);
  EXPECT_EQ(checkPlugin(engine->plugin, engine->document, kPiCaseFlatImageNoSelection), "");
}

TEST_F(Phases, AWantedDialogThatCannotOpenCountsAsCancelled) {
  engine->controls.playInfo = kPiPlayDisplay;
  EXPECT_EQ(engineRun(*engine, true), kPiUserCancelled);
  EXPECT_EQ(engine->counters.liveBuffers, 0);
}

TEST_F(Phases, ARepeatedRunWithoutParametersRendersWithoutTheDialog) {
  engine->controls.playInfo = kPiPlayDisplay;
  // The first run leaves the wish for a dialog behind. The second makes no Parameters call, and
  // its play state must clear that wish.
  ASSERT_EQ(engineRun(*engine, true), kPiUserCancelled);
  engine->controls.playInfo = kPiPlayDontDisplay;
  EXPECT_EQ(engineRun(*engine, false), kPiNoError);
}

TEST_F(Phases, FailingWorkMemoryAtStartReportsFailure) {
  engine->controls.refuseBuffers = true;
  // Prepare succeeds although buffers are refused, so the failure must surface in Start, which
  // also has to leave an empty output rectangle.
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  EXPECT_EQ(call(kPiSelectorStart), kPiFailedReported);
  EXPECT_EQ(engine->counters.liveBuffers, 0);
  const PiRect16 empty{0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&engine->record.outRect, &empty, sizeof empty), 0);
}

TEST_F(Phases, ACancelledFinalRenderGivesBackTheRunsMemory) {
  engine->document = makeDocument(400, 300, kPiModeRgb);
  engine->controls.abortAfter = 1;
  EXPECT_EQ(engineRun(*engine, false), kPiUserCancelled);
  // With no Finish to come, Start has to release the run's buffers itself before it returns.
  EXPECT_EQ(engine->selectorsCalled.back(), kPiSelectorStart) << "no Finish follows a failed Start";
  EXPECT_EQ(engine->counters.liveBuffers, 0);
}

TEST_F(Phases, OnlyARunThatGoesAheadWritesTheCachedSettings) {
  const std::filesystem::path cache = cacheFolder / "corvantix" / "Corvantix cached settings D";
  engine->controls.playInfo = kPiPlayDisplay;
  // The cancelled run must come first, because a file written by a successful run would still be
  // there afterwards.
  ASSERT_EQ(engineRun(*engine, true), kPiUserCancelled);
  EXPECT_FALSE(std::filesystem::exists(cache)) << "a cancelled dialog leaves no cache";

  engine->controls.playInfo = kPiPlayDontDisplay;
  ASSERT_EQ(engineRun(*engine, false), kPiNoError);
  EXPECT_TRUE(std::filesystem::exists(cache));
}

TEST_F(Phases, HostsWithoutUsableDescriptorsGetTheCachedSettingsBack) {
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  // This run, on a host with working descriptors, fills the cache with sun radius 57 and spike
  // brightness 9 for the hosts below.
  setEngineDescriptor(*engine, {descriptorInteger(piKey("0014"), 57), descriptorInteger(piKey("0010"), 9)});
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  ASSERT_EQ(call(kPiSelectorFinish), kPiNoError);

  const struct {
    const char* why;
    void (*setUp)(EngineControls&);
  } hosts[] = {
      {"no descriptor procedures", [](EngineControls& c) { c.noDescriptorProcs = true; }},
      {"signed PSP8", [](EngineControls& c) { c.hostSignature = piKey("PSP8"); }},
  };
  for (const auto& host : hosts) {
    SCOPED_TRACE(host.why);
    // The controls are saved and put back at the end of the pass, so that the PSP8 host is not
    // also left without descriptor procedures.
    EngineControls controls = engine->controls;
    host.setUp(engine->controls);
    ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
    // After Prepare the record still holds the default 38; the cached 57 arrives during Start.
    EXPECT_EQ(settings()->sunRadius, 38);
    ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
    EXPECT_EQ(settings()->sunRadius, 57);
    EXPECT_EQ(settings()->spikeBrightness, 9);
    ASSERT_EQ(call(kPiSelectorFinish), kPiNoError);
    engine->controls = controls;
  }
}

}  // namespace

}  // namespace corvantix::hosts
