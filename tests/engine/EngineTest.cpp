// Filter runs through a real library boundary: the probe filter, loaded with dlopen.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"

namespace corvantix::hosts {

namespace {

// Sample value at (x, y, plane) before the run: distinct, within every depth's range.
double pattern(const EngineDocument& document, int32_t x, int32_t y, int plane) {
  // At (2, 1) in plane 1 the step is 14 + 13 + 29 = 56, stored as 56 at 8 bits, 5432 at 16 bits
  // and 0.21875 at 32 bits. The largest step in a 5 by 4 document with four planes is 28 + 39 + 87
  // = 154, which stays below full scale at every depth.
  const double step = x * 7 + y * 13 + plane * 29;
  if (document.depth == 32) return step / 256.0;
  if (document.depth == 16) return step * 97;
  return step;
}

// Gives every sample its pattern value, so a test can work out later what a sample held before the
// run without keeping a copy.
void fill(EngineDocument& document) {
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x)
      for (int plane = 0; plane < documentPlanes(document); ++plane)
        writeDocumentSample(document, x, y, plane, pattern(document, x, y, plane));
}

// The white level of a depth. The probe inverts, so a filtered sample is expected to be this minus
// its old value. At 16 bits white is 32768, not 65535.
double fullScale(const EngineDocument& document) {
  return document.depth == 32 ? 1.0 : document.depth == 16 ? 32768 : 255;
}

// The selectors expected from a completed run. The probe handles one row per Continue, so
// aRun(true, 4) is Parameters, Prepare, Start, four Continues and Finish, eight calls in all.
std::vector<int16_t> aRun(bool withParameters, int rows) {
  std::vector<int16_t> selectors;
  if (withParameters) selectors.push_back(kPiSelectorParameters);
  selectors.push_back(kPiSelectorPrepare);
  selectors.push_back(kPiSelectorStart);
  selectors.insert(selectors.end(), size_t(rows), kPiSelectorContinue);
  selectors.push_back(kPiSelectorFinish);
  return selectors;
}

// Returns the first value with the key, or null. The array parameter accepts exactly a
// four-character literal and its terminator. The pointer leads into the descriptor passed in,
// which must outlive it.
const DescriptorValue* find(const Descriptor& descriptor, const char (&key)[5]) {
  for (const DescriptorValue& value : descriptor)
    if (value.key == piKey(key)) return &value;
  return nullptr;
}

TEST(OpenEngine, UnreadableFilesAreErrorsThatNameThem) {
  std::string error;
  EXPECT_FALSE(openEngine("/nonexistent/probe.so", error));
  EXPECT_NE(error.find("/nonexistent/probe.so"), std::string::npos) << error;

  // The first 1000 bytes of the real probe: the file exists and begins like a library, but is cut
  // short, which is a different failure from a missing file.
  const auto path = (std::filesystem::temp_directory_path() / "corvantix-probe-truncated.so").string();
  std::ifstream in(PROBE_PLUGIN, std::ios::binary);
  std::vector<char> bytes(1000);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  EXPECT_FALSE(openEngine(path, error));
  // rfind with position 0 can match at the start alone, so this checks that the message begins
  // with the path.
  EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
  std::filesystem::remove(path);
}

TEST_F(ProbeEngineTest, AWholeRunFiltersEveryPixelAndIsRecorded) {
  struct Case {
    int16_t mode;
    bool transparency, selection;
    int16_t expectedCase;
  };
  const Case cases[] = {
      {kPiModeRgb, false, false, 1},  {kPiModeGrayScale, false, true, 2}, {kPiModeRgb48, true, false, 4},
      {kPiModeGray32, true, true, 5}, {kPiModeRgb96, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("image mode " + std::to_string(c.mode));
    // The old engine is destroyed before the next one is opened, so counters and recorded
    // selectors start anew for each mode.
    engine = nullptr;
    std::string error;
    engine = openEngine(PROBE_PLUGIN, error);
    ASSERT_TRUE(engine) << error;
    engine->document = makeDocument(5, 4, c.mode, c.transparency, c.selection);
    fill(engine->document);
    // The mask is stored row by row, so index 1 is x = 1 in row 0.
    if (c.selection) engine->document.mask[1] = 0;  // pixel (1, 0) is not selected
    // Filter case 1 is neither transparency nor selection, and a selection adds 1. Transparency
    // adds 3, so both together give 5.
    EXPECT_EQ(engineFilterCase(*engine), c.expectedCase);

    ASSERT_EQ(engineRun(*engine, true), kPiNoError) << engine->refusal;
    EXPECT_EQ(engine->selectorsCalled, aRun(true, 4));
    const EngineDocument& document = engine->document;
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 5; ++x)
        for (int plane = 0; plane < documentPlanes(document); ++plane) {
          const double before = pattern(document, x, y, plane);
          // The unselected pixel must keep its old value in all planes; every other pixel must be
          // inverted.
          const bool kept = c.selection && x == 1 && y == 0;
          // Compared as floats with a small tolerance, since the 32-bit modes hold fractions.
          EXPECT_FLOAT_EQ(float(readDocumentSample(document, x, y, plane)),
                          float(kept ? before : fullScale(document) - before))
              << x << "," << y << " plane " << plane;
        }
    // Progress is counted in rows, so a finished run has reported 4 of 4.
    EXPECT_EQ(engine->counters.lastProgressDone, 4);
    EXPECT_EQ(engine->counters.lastProgressTotal, 4);
  }
}

TEST_F(ProbeEngineTest, HandlesAndDescriptorOutliveARun) {
  engine->document = makeDocument(3, 2, kPiModeRgb);
  ASSERT_EQ(engineRun(*engine, true), kPiNoError);
  const PiHandle parameters = engineParametersHandle(*engine);
  const PiHandle data = engineDataHandle(*engine);
  ASSERT_NE(parameters, nullptr);
  ASSERT_NE(data, nullptr);
  // The handles survive the run, but the plug-in must have released every lock it took on them.
  EXPECT_EQ(engineHandleLockCount(*engine, parameters), 0);
  EXPECT_EQ(engineHandleLockCount(*engine, data), 0);

  // Emptied so that the comparison below covers the second run alone.
  engine->selectorsCalled.clear();
  ASSERT_EQ(engineRun(*engine, false), kPiNoError);  // a repeat: no Parameters
  EXPECT_EQ(engine->selectorsCalled, aRun(false, 2));
  // The repeat must reuse the same two handles and not allocate new ones, since this is how
  // settings carry over from run to run.
  EXPECT_EQ(engineParametersHandle(*engine), parameters);
  EXPECT_EQ(engineDataHandle(*engine), data);
  int32_t runs = 0;
  // The parameter block begins with the probe's 32-bit run count. Copying it out avoids assuming
  // the bytes are aligned for an int32_t.
  std::memcpy(&runs, engineHandleData(*engine, parameters).data(), sizeof runs);
  EXPECT_EQ(runs, 2);

  // This is the descriptor of the second run, so its run count is 2 as well.
  const auto descriptor = engineDescriptor(*engine);
  ASSERT_TRUE(descriptor);
  ASSERT_EQ(descriptor->size(), 4u);
  EXPECT_EQ((*descriptor)[0].key, piKey("runs"));
  EXPECT_EQ((*descriptor)[0].integer, 2);
  EXPECT_EQ(find(*descriptor, "done")->type, kPiTypeBoolean);
  EXPECT_EQ(find(*descriptor, "half")->number, 0.5);
  EXPECT_EQ(find(*descriptor, "sgky")->enumValue, piKey("sg07"));
  // The first run's descriptor was disposed by the plug-in: parameters, data and one descriptor.
  EXPECT_EQ(engine->counters.liveHandles, 3);
  EXPECT_EQ(engine->counters.unknownHandleUses, 0);
}

TEST_F(ProbeEngineTest, FailingHandleAllocationStopsTheRun) {
  // With 0 the first allocation fails, with 1 the second; both belong to the Parameters call, so
  // no later selector may follow in either case.
  for (int32_t allowed : {0, 1}) {
    engine = nullptr;
    std::string error;
    engine = openEngine(PROBE_PLUGIN, error);
    ASSERT_TRUE(engine) << error;
    engine->document = makeDocument(2, 2, kPiModeRgb);
    engine->controls.handleAllocationsBeforeFailure = allowed;
    EXPECT_EQ(engineRun(*engine, true), kPiOutOfMemory) << allowed;
    EXPECT_EQ(engine->selectorsCalled, std::vector<int16_t>{kPiSelectorParameters});
    EXPECT_EQ(engine->counters.handleAllocations, allowed);
    // A lower bound, because the number of attempts after the first failure is not what this test
    // fixes.
    EXPECT_GE(engine->counters.failedHandleAllocations, 1);
  }
}

TEST_F(ProbeEngineTest, AnAbortEndsTheRunWithoutFinish) {
  engine->document = makeDocument(2, 5, kPiModeGrayScale);
  // Two abort checks pass and the third says stop. With one check per Continue that gives three
  // Continues out of five rows, and no Finish after them.
  engine->controls.abortAfter = 2;
  EXPECT_EQ(engineRun(*engine, false), kPiUserCancelled);
  EXPECT_EQ(engine->selectorsCalled, (std::vector<int16_t>{kPiSelectorPrepare, kPiSelectorStart, kPiSelectorContinue,
                                                           kPiSelectorContinue, kPiSelectorContinue}));
  EXPECT_EQ(engine->counters.abortCalls, 3);
  EXPECT_EQ(engine->lastResult, kPiUserCancelled);
}

TEST_F(ProbeEngineTest, BigDocumentModeServesThe32BitRectanglesOnly) {
  engine->document = makeDocument(4, 3, kPiModeRgb);
  // With this on, the engine fills the 32-bit rectangles in bigDocumentData, and the plug-in has
  // to read its area from there.
  engine->controls.bigDocument = true;
  ASSERT_EQ(engineRun(*engine, false), kPiNoError);
  EXPECT_EQ(engine->record.filterRect.bottom, 0);  // the 16-bit fields carry nothing
  EXPECT_EQ(engine->record.bigDocumentData->filterRect32.bottom, 3);
  EXPECT_EQ(engine->selectorsCalled, aRun(false, 3));
  // The last sample of the last row: 0 inverted to 255 shows that the whole height was covered
  // through the 32-bit rectangles.
  EXPECT_EQ(readDocumentSample(engine->document, 3, 2, 2), 255);
}

TEST_F(ProbeEngineTest, ThePropertyListDecidesWhatRuns) {
  for (int16_t mode : {kPiModeMultichannel, kPiModeCmyk}) {
    engine->document = makeDocument(2, 2, mode);
    engine->selectorsCalled.clear();
    // The refusal comes from the host side, before the plug-in is entered, which is why no
    // selector is recorded.
    EXPECT_EQ(engineRun(*engine, true), kEngineRefused);
    EXPECT_NE(engine->refusal.find("image mode " + std::to_string(mode)), std::string::npos) << engine->refusal;
    EXPECT_TRUE(engine->selectorsCalled.empty());
  }
  // The loop leaves a CMYK document in place; the same run now goes through, and the old refusal
  // text must be gone.
  engine->controls.checkProperties = false;  // a test may still drive the plug-in there
  EXPECT_EQ(engineRun(*engine, true), kPiNoError);
  EXPECT_TRUE(engine->refusal.empty());
}

TEST_F(ProbeEngineTest, CheckPluginNamesEveryReason) {
  struct Case {
    const char* what;
    void (*change)(PropertyList&);
    int16_t filterCase;
    const char* message;
  };
  // Each entry spoils one thing in a copy of the probe's properties. The filterCases list is
  // indexed from 0, so index 3 describes case 4. The last entry changes nothing and asks for a
  // case number that does not exist.
  const Case cases[] = {
      {"kind", [](PropertyList& p) { p.kind = piKey("8BIF"); }, 1, "not a filter (kind 8BIF)"},
      {"version", [](PropertyList& p) { p.versionMajor = 5; }, 1, "interface version 5.0"},
      {"entry point", [](PropertyList& p) { p.entryPoint.clear(); }, 1, "no entry point"},
      {"enable info", [](PropertyList& p) { p.enableInfo = {"in (PSHOP_ImageMode, "}; }, 1, "does not parse"},
      {"supported modes",
       [](PropertyList& p) {
         // Enable info takes precedence over the mode flags, so it has to be removed before the
         // flags can cause a refusal.
         p.enableInfo.clear();
         p.supportedModes = supportedModeFlag(kPiModeGrayScale);
       },
       1, "not among the supported modes"},
      {"filter case", [](PropertyList& p) { p.filterCases[3].inputHandling = 0; }, 4, "filter case 4"},
      {"unknown case", [](PropertyList&) {}, 8, "filter case 8 unknown"},
  };
  const EngineDocument rgb = makeDocument(1, 1, kPiModeRgb);
  // The unchanged plug-in passes with an empty message, so each refusal below comes from the
  // change made there.
  EXPECT_EQ(checkPlugin(engine->plugin, rgb, 1), "");
  for (const Case& c : cases) {
    // Works on a copy, so one entry's change does not carry into the next.
    PluginFile changed = engine->plugin;
    c.change(changed.properties);
    EXPECT_NE(checkPlugin(changed, rgb, c.filterCase).find(c.message), std::string::npos) << c.what;
  }
  PluginFile legacy = engine->plugin;  // without enable info the legacy mode flags decide
  legacy.properties.enableInfo.clear();
  EXPECT_EQ(checkPlugin(legacy, makeDocument(1, 1, kPiModeGrayScale), 1), "");
  // RGB48 runs while the enable info is present, as the whole-run test shows, but the legacy flags
  // do not admit it.
  EXPECT_NE(checkPlugin(legacy, makeDocument(1, 1, kPiModeRgb48), 1), "");
}

TEST_F(ProbeEngineTest, ControlsReachTheRecord) {
  // The last argument asks for a selection, which is why haveMask is expected to be true below.
  engine->document = makeDocument(2, 2, kPiModeRgb, false, true);
  engine->controls.hostSignature = piKey("PSP8");
  engine->controls.playInfo = kPiPlaySilent;
  engine->controls.filterCase = kPiCaseFloatingSelection;
  // The four switches withhold callbacks and tables; the record then holds null in their place,
  // and Prepare must cope with that.
  engine->controls.noAdvanceState = true;
  engine->controls.noDisplayPixels = true;
  engine->controls.noDescriptorProcs = true;
  engine->controls.noBufferProcs = true;
  ASSERT_EQ(engineCall(*engine, kPiSelectorPrepare), kPiNoError);
  const FilterRecord& record = engine->record;
  EXPECT_EQ(record.hostSig, piKey("PSP8"));
  EXPECT_EQ(record.filterCase, kPiCaseFloatingSelection);
  EXPECT_EQ(record.advanceState, nullptr);
  EXPECT_EQ(record.displayPixels, nullptr);
  EXPECT_EQ(record.descriptorParameters, nullptr);
  EXPECT_EQ(record.bufferProcs, nullptr);
  EXPECT_TRUE(record.haveMask);
  EXPECT_EQ(record.planes, 3);
  EXPECT_EQ(record.maxSpace, 1 << 30);

  // Controls can change between calls: the next engineCall brings the record into line with them.
  engine->controls.noDescriptorProcs = false;
  engine->controls.noAdvanceState = false;
  ASSERT_EQ(engineCall(*engine, kPiSelectorFinish), kPiNoError);  // the probe records through them
  ASSERT_NE(engine->record.descriptorParameters, nullptr);
  EXPECT_EQ(engine->record.descriptorParameters->playInfo, kPiPlaySilent);
  EXPECT_TRUE(engineDescriptor(*engine));
  EXPECT_NE(engine->record.advanceState, nullptr);
}

TEST_F(ProbeEngineTest, DisplayPixelsDrawsIntoTheFramebuffer) {
  engine->document = makeDocument(2, 2, kPiModeRgb);
  // Four columns by three rows, wider than the document, so the pixels the probe draws at columns
  // 2 and 3 fit.
  resizeFramebuffer(*engine, 4, 3);
  ASSERT_EQ(engineCall(*engine, kPiSelectorStart), kPiNoError);  // draws red at (row 1, col 2), blue at col 3
  EXPECT_EQ(engine->counters.displayPixelsCalls, 1);
  auto pixel = [&](int row, int col) {
    // Four bytes per pixel and four pixels per row make 16 bytes a row, so (1, 2) starts at byte
    // 24.
    const uint8_t* p = engine->framebufferPixels.data() + row * 16 + col * 4;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(1, 2), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(1, 3), (std::vector<int>{0, 0, 255, 255}));
  int drawn = 0;
  // Starts at the first alpha byte and steps from pixel to pixel. A count of 2 shows that nothing
  // was drawn besides the two pixels checked above.
  for (size_t i = 3; i < engine->framebufferPixels.size(); i += 4) drawn += engine->framebufferPixels[i] != 0;
  EXPECT_EQ(drawn, 2);

  // The right edge is exclusive: a clip ending at 3 keeps column 2 and drops column 3.
  engine->framebuffer.clip = {0, 0, 3, 3};  // the blue pixel falls outside the clip
  // Wipes the first drawing, or the blue pixel would still be there and hide whether the clip
  // worked.
  std::fill(engine->framebufferPixels.begin(), engine->framebufferPixels.end(), 0);
  ASSERT_EQ(engineCall(*engine, kPiSelectorStart), kPiNoError);
  EXPECT_EQ(pixel(1, 2), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(1, 3), (std::vector<int>{0, 0, 0, 0}));

  // The map is well formed except for its CMYK mode, so the mode is what displayPixels must
  // refuse.
  const PiPixelMap cmyk{1, {0, 0, 1, 1}, kPiModeCmyk, 1, 1, 1, engine->framebufferPixels.data()};
  const PiRect32 one{0, 0, 1, 1};
  EXPECT_EQ(engine->record.displayPixels(&cmyk, &one, 0, 0, nullptr), kPiBadParameters);
}

// advanceState itself, driven by hand through the record as a plug-in drives it.
TEST_F(ProbeEngineTest, AdvanceStateServesAndWritesBackTheRequestedRectangles) {
  engine->document = makeDocument(3, 2, kPiModeRgb);
  fill(engine->document);
  ASSERT_EQ(engineCall(*engine, kPiSelectorPrepare), kPiNoError);
  FilterRecord& record = engine->record;
  // Rectangles run top, left, bottom, right: rows 0 and 1, columns 2 and 3 of a document that is
  // three wide.
  record.inRect = record.outRect = {0, 2, 2, 4};  // one column inside, one past the right edge
  record.inLoPlane = record.outLoPlane = 1;
  record.inHiPlane = record.outHiPlane = 2;
  record.inputPadding = kPiPaddingEdgeReplicate;
  ASSERT_EQ(record.advanceState(), kPiNoError);
  ASSERT_NE(record.inData, nullptr);
  // Two columns times two planes, one byte each. Planes 1 and 2 lie interleaved, so plane 1 comes
  // first in every pixel.
  EXPECT_EQ(record.inRowBytes, 2 * 2);
  const auto* in = static_cast<const uint8_t*>(record.inData);
  for (int y = 0; y < 2; ++y)
    for (int col = 0; col < 2; ++col)
      for (int plane = 1; plane <= 2; ++plane)  // outside the document the edge column repeats
        EXPECT_EQ(in[y * 4 + col * 2 + (plane - 1)], pattern(engine->document, 2, y, plane)) << y << "," << col;
  // The output starts as what the document holds, so an unwritten rectangle loses nothing.
  EXPECT_EQ(static_cast<const uint8_t*>(record.outData)[0], pattern(engine->document, 2, 0, 1));

  // Eight bytes fill the whole lent rectangle: two rows of two columns with two planes.
  auto* out = static_cast<uint8_t*>(record.outData);
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(200 + i);
  // Output is written back on the next advanceState call. Empty rectangles request nothing new, so
  // this call just stores the bytes set above.
  record.inRect = record.outRect = {0, 0, 0, 0};
  ASSERT_EQ(record.advanceState(), kPiNoError);
  EXPECT_EQ(record.inData, nullptr);
  // Bytes 0 and 1 are planes 1 and 2 of column 2 in row 0. Bytes 2 and 3 belong to column 3,
  // outside the document, and are dropped. Row 1 starts at byte 4, so its plane 2 holds 200 + 5 =
  // 205.
  EXPECT_EQ(readDocumentSample(engine->document, 2, 0, 1), 200);
  EXPECT_EQ(readDocumentSample(engine->document, 2, 0, 2), 201);
  EXPECT_EQ(readDocumentSample(engine->document, 2, 1, 2), 205);
  EXPECT_EQ(readDocumentSample(engine->document, 2, 1, 0), pattern(engine->document, 2, 1, 0));  // plane 0 not lent
  EXPECT_EQ(engine->counters.advanceStateCalls, 2);

  // A result set in the controls is handed straight back to the caller, which lets a test play a
  // failing host.
  engine->controls.advanceStateResult = -1;
  EXPECT_EQ(record.advanceState(), -1);
  // 30000 by 30000 with two planes is 1,800,000,000 bytes, more than the maxSpace of 1 << 30
  // (1,073,741,824) that the record states, so the request is turned down.
  record.inRect = {0, 0, 30000, 30000};
  engine->controls.advanceStateResult = kPiNoError;
  EXPECT_EQ(record.advanceState(), kPiOutOfMemory);
}

}  // namespace

}  // namespace corvantix::hosts
