// advanceState as a plug-in drives it, by hand through the record: rates, paddings, lending,
// big documents and floating selections; and whole runs of filters over floating selections.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "EngineFixture.h"

namespace corvantix::hosts {

namespace {

// The value of full white: 16-bit samples end at 32768, not at 65535, and 32-bit samples are
// floats up to 1.
double fullScale(int16_t depth) { return depth == 32 ? 1.0 : depth == 16 ? 32768 : 255; }

int16_t rgbMode(int16_t depth) { return depth == 32 ? kPiModeRgb96 : depth == 16 ? kPiModeRgb48 : kPiModeRgb; }

// Distinct values spread over the whole scale, different in every plane.
void fill(EngineDocument& document) {
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x)
      for (int plane = 0; plane < documentPlanes(document); ++plane) {
        // The step runs from 0 to 250 and is then stretched to the depth's scale. The point (1, 0)
        // in plane 1 has step 37 + 53 = 90, which gives 92 in 8 bits, 11796 in 16 bits and 0.36 as
        // a float. A mixed-up row, column or plane therefore shows as a wrong value.
        const int step = (x * 37 + y * 91 + plane * 53) % 251;
        writeDocumentSample(document, x, y, plane,
                            document.depth == 32 ? step / 250.0 : std::round(step * fullScale(document.depth) / 250));
      }
}

// Reads one sample from a buffer the engine handed out. The index counts samples within the row,
// so an interleaved RGB pixel x has plane p at 3x + p. memcpy is used because the address need not
// be aligned for the wider types.
double servedSample(const void* data, int32_t rowBytes, int16_t depth, int32_t row, int32_t sampleIndex) {
  const uint8_t* at = static_cast<const uint8_t*>(data) + ptrdiff_t(row) * rowBytes + sampleIndex * (depth / 8);
  if (depth == 16) {
    uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
  }
  if (depth == 32) {
    float value;
    std::memcpy(&value, at, 4);
    return value;
  }
  return *at;
}

// The mean of the block's samples that lie in the document, rounded as the sample type rounds.
double blockMean(const EngineDocument& document, int32_t x, int32_t y, int plane, int32_t rate) {
  // Blocks at the right and bottom edges are cut off by the document and averaged over fewer
  // samples: at width 7 and rate 3, block 2 holds column 6 alone. Integer means round halves up,
  // so 2.5 becomes 3.
  double sum = 0;
  int count = 0;
  for (int32_t sy = y * rate; sy < std::min((y + 1) * rate, document.height); ++sy)
    for (int32_t sx = x * rate; sx < std::min((x + 1) * rate, document.width); ++sx, ++count)
      sum += readDocumentSample(document, sx, sy, plane);
  return document.depth == 32 ? double(float(sum / count)) : std::floor(sum / count + 0.5);
}

class ImageService : public ProbeEngineTest {
 protected:
  // Puts the document into the engine, makes the prepare call and fills in the record as a plug-in
  // would: all planes, full rate, edges replicated. The rectangles are left to the test. Controls
  // that prepare has to see must be set before this call, and the reference stays tied to the
  // fixture's engine.
  FilterRecord& prepare(EngineDocument document) {
    engine->document = std::move(document);
    EXPECT_EQ(engineCall(*engine, kPiSelectorPrepare), kPiNoError);
    FilterRecord& record = engine->record;
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = int16_t(record.planes - 1);
    // Rates are fixed-point numbers with 16 fraction bits, so this is 1.0.
    record.inputRate = record.maskRate = 1 << 16;
    record.inputPadding = record.outputPadding = record.maskPadding = kPiPaddingEdgeReplicate;
    return record;
  }
};

TEST_F(ImageService, ReducedRatesServeTheMeanOfEachBlock) {
  for (int16_t depth : {8, 16, 32})
    for (int32_t rate : {2, 3}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + " rate " + std::to_string(rate));
      EngineDocument document = makeDocument(7, 5, rgbMode(depth), false, true);
      fill(document);
      for (size_t i = 0; i < document.mask.size(); ++i) document.mask[i] = uint8_t(i * 29 % 256);
      FilterRecord& record = prepare(document);
      // Rounded up so that the incomplete blocks count: 7 x 5 becomes 4 x 3 at rate 2 and 3 x 2 at
      // rate 3. The rectangles below are in these reduced coordinates, not in document pixels.
      const int16_t reducedHeight = int16_t((5 + rate - 1) / rate), reducedWidth = int16_t((7 + rate - 1) / rate);
      record.inRect = record.outRect = record.maskRect = {0, 0, reducedHeight, reducedWidth};
      record.inputRate = record.maskRate = rate << 16;
      ASSERT_EQ(record.advanceState(), kPiNoError);
      ASSERT_EQ(record.inRowBytes, reducedWidth * 3 * (depth / 8));
      ASSERT_EQ(record.maskRowBytes, reducedWidth);
      const EngineDocument& source = engine->document;
      // The mask is placed in a grey document of the same size so that blockMean can work out its
      // expected values too.
      EngineDocument maskPlane = makeDocument(7, 5, kPiModeGrayScale);
      maskPlane.pixels = source.mask;
      for (int32_t y = 0; y < reducedHeight; ++y)
        for (int32_t x = 0; x < reducedWidth; ++x) {
          for (int plane = 0; plane < 3; ++plane)
            ASSERT_EQ(servedSample(record.inData, record.inRowBytes, depth, y, x * 3 + plane),
                      blockMean(source, x, y, plane, rate))
                << x << "," << y << " plane " << plane;
          ASSERT_EQ(static_cast<const uint8_t*>(record.maskData)[y * record.maskRowBytes + x],
                    blockMean(maskPlane, x, y, 0, rate));
        }
      // What the plug-in writes at a reduced rate cannot go back into the full-size document.
      const std::vector<uint8_t> before = source.pixels;
      // Zeros would show up clearly in the filled document if they were written back. The call
      // with empty rectangles that follows is the point at which the engine would do so.
      std::memset(record.outData, 0, size_t(record.outRowBytes) * size_t(reducedHeight));
      record.inRect = record.outRect = record.maskRect = {};
      ASSERT_EQ(record.advanceState(), kPiNoError);
      EXPECT_TRUE(engine->document.pixels == before);
    }
}

TEST_F(ImageService, PaddingDecidesWhatLiesOutsideTheDocument) {
  struct Case {
    int16_t padding;
    double corner;  // expected at (-1, -1) on the 8-bit scale; < 0: the edge sample
  };
  const Case cases[] = {{kPiPaddingEdgeReplicate, -1}, {0, 0}, {128, 128}, {255, 255}};
  for (int16_t depth : {8, 16, 32})
    for (const Case& c : cases) {
      SCOPED_TRACE("depth " + std::to_string(depth) + " padding " + std::to_string(c.padding));
      EngineDocument document = makeDocument(3, 2, rgbMode(depth));
      fill(document);
      FilterRecord& record = prepare(document);
      // The clamped position of all three outside points is (0, 0), so with edge replication they
      // must show the same sample as the one inside. The indices 0 to 2 and 3 to 5 of a row are
      // its left and right pixel.
      record.inRect = {-1, -1, 1, 1};  // (-1, -1) to (0, 0): three positions outside, one inside
      record.inputPadding = c.padding;
      ASSERT_EQ(record.advanceState(), kPiNoError);
      for (int plane = 0; plane < 3; ++plane) {
        const double edge = readDocumentSample(engine->document, 0, 0, plane);
        // The padding value is given on the 8-bit scale and stretched to the depth: 128 becomes
        // 16448 in 16 bits and about 0.502 as a float.
        const double expected = c.corner < 0  ? edge
                                : depth == 32 ? double(float(c.corner / 255.0))
                                              : std::round(c.corner * fullScale(depth) / 255.0);
        EXPECT_EQ(servedSample(record.inData, record.inRowBytes, depth, 0, plane), expected);
        EXPECT_EQ(servedSample(record.inData, record.inRowBytes, depth, 0, 3 + plane), expected);
        EXPECT_EQ(servedSample(record.inData, record.inRowBytes, depth, 1, plane), expected);
        EXPECT_EQ(servedSample(record.inData, record.inRowBytes, depth, 1, 3 + plane), edge);
      }
    }

  FilterRecord& record = prepare(makeDocument(3, 2, kPiModeRgb));
  record.inRect = {0, 0, 2, 3};
  record.inputPadding = -2;
  EXPECT_EQ(record.advanceState(), kPiNoError) << "inside the document no padding is needed";
  // One column beyond the width of 3, so now the padding value matters and -2 is refused.
  record.inRect = {0, 0, 2, 4};
  EXPECT_EQ(record.advanceState(), kPiBadParameters);
  // A valid padding is put back first, so that the refusal below can come only from the rate.
  record.inputPadding = kPiPaddingEdgeReplicate;
  record.inputRate = 3 << 15;  // 1.5: not a whole rate
  EXPECT_EQ(record.advanceState(), kPiBadParameters);
}

TEST_F(ImageService, AHostWithoutSamplingSaysSoAndServesRateOneOnly) {
  const struct {
    bool noSampling;
    int32_t rate;
    PiResult result;
  } cases[] = {{false, 2, kPiNoError}, {true, 1, kPiNoError}, {true, 2, kPiBadParameters}};
  for (const auto& c : cases) {
    // Set before prepare, which is the call that reports the sampling support in the record.
    engine->controls.noSamplingSupport = c.noSampling;
    EngineDocument document = makeDocument(8, 6, kPiModeRgb);
    fill(document);
    FilterRecord& record = prepare(std::move(document));
    EXPECT_EQ(record.samplingSupport, c.noSampling ? kPiSamplingNone : kPiSamplingIntegral);
    record.inRect = {0, 0, 2, 2};
    // An empty output rectangle: these requests only read, so nothing is written back on the next
    // round.
    record.outRect = {};
    record.inputRate = c.rate << 16;
    EXPECT_EQ(record.advanceState(), c.result) << c.noSampling << " at rate " << c.rate;
    if (c.result == kPiNoError) {
      EXPECT_EQ(*static_cast<const uint8_t*>(record.inData), blockMean(engine->document, 0, 0, 0, c.rate));
    }
  }
}

TEST_F(ImageService, AFilterAreaInsideTheDocumentIsTheFilterRectangle) {
  // The order is top, left, bottom, right. The area limits the filter rectangle only, not the
  // image size reported next to it.
  engine->controls.filterArea = {10, 20, 40, 60};
  FilterRecord& record = prepare(makeDocument(100, 50, kPiModeRgb));
  EXPECT_EQ(record.filterRect.top, 10);
  EXPECT_EQ(record.filterRect.left, 20);
  EXPECT_EQ(record.filterRect.bottom, 40);
  EXPECT_EQ(record.filterRect.right, 60);
  EXPECT_EQ(record.imageSize.h, 100) << "the document stays whole";
}

TEST_F(ImageService, RequestsInsideTheDocumentAreLentFromItsRowsAndCopiesReturn) {
  EngineDocument document = makeDocument(5, 4, kPiModeRgb48, true, true);
  fill(document);
  FilterRecord& record = prepare(document);
  record.inRect = record.outRect = record.maskRect = {1, 2, 3, 5};
  ASSERT_EQ(record.advanceState(), kPiNoError);
  EngineDocument& lent = engine->document;
  const int32_t rowBytes = documentRowBytes(lent);
  // The rectangle starts at row 1, column 2, and a pixel has four samples of two bytes: one full
  // row plus 16 bytes. A pointer into the document's own pixels, with the document's row length,
  // is what proves that nothing was copied.
  EXPECT_EQ(record.inData, lent.pixels.data() + rowBytes + 2 * 4 * 2);
  EXPECT_EQ(record.inRowBytes, rowBytes);
  EXPECT_EQ(record.outData, record.inData);
  EXPECT_EQ(record.outRowBytes, rowBytes);
  EXPECT_EQ(record.maskData, lent.mask.data() + 5 + 2);
  EXPECT_EQ(record.maskRowBytes, 5);

  // Lent rows are written in place.
  for (int32_t row = 0; row < 2; ++row) {
    auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(record.outData) + row * record.outRowBytes);
    // Each row takes 12 values, 3 pixels of 4 samples, so the numbers run on from one row to the
    // next. The last sample, (4, 2) in plane 3, gets 1000 + 12 + 11 = 1023, as the formula in the
    // check below also gives.
    for (int i = 0; i < 3 * 4; ++i) out[i] = uint16_t(1000 + row * 12 + i);
  }
  for (int32_t y = 1; y < 3; ++y)
    for (int32_t x = 2; x < 5; ++x)
      for (int plane = 0; plane < 4; ++plane)
        EXPECT_EQ(readDocumentSample(lent, x, y, plane), 1000 + ((y - 1) * 3 + (x - 2)) * 4 + plane);
  // The pixel just left of the rectangle still has its old value; the test's own document was
  // copied into the engine and so keeps the original samples.
  EXPECT_EQ(readDocumentSample(lent, 1, 1, 0), readDocumentSample(document, 1, 1, 0));

  // Without the transparency plane the output is a copy, back in the document at the next call.
  const double transparency = readDocumentSample(lent, 2, 1, 3);
  // Three of four interleaved planes do not lie next to each other in the document, so the engine
  // hands out a packed buffer with rows of 3 * 3 * 2 = 18 bytes.
  record.outHiPlane = 2;
  ASSERT_EQ(record.advanceState(), kPiNoError);
  EXPECT_EQ(record.outRowBytes, 3 * 3 * 2);
  auto* copy = static_cast<uint16_t*>(record.outData);
  for (int i = 0; i < 2 * 3 * 3; ++i) copy[i] = uint16_t(7);
  // Still the value from the lent rows: what was written to the copy has not reached the document
  // yet.
  EXPECT_EQ(readDocumentSample(lent, 2, 1, 0), 1000);
  record.inRect = record.outRect = record.maskRect = {};
  ASSERT_EQ(record.advanceState(), kPiNoError);
  EXPECT_EQ(readDocumentSample(lent, 2, 1, 0), 7);
  EXPECT_EQ(readDocumentSample(lent, 4, 2, 2), 7);
  // The transparency sample was outside the requested planes, so writing the copy back must leave
  // it alone.
  EXPECT_EQ(readDocumentSample(lent, 2, 1, 3), transparency);
}

// What the output observer heard, with the document's first sample of the rectangle then.
struct HeardOutput {
  PiRect32 rect;
  double firstSample;
};
// Globals, because the observer used here is a plain function that gets nothing but the rectangle.
// The test clears the list and sets the document before any output can be reported.
std::vector<HeardOutput> heardOutputs;
const EngineDocument* observedDocument = nullptr;

void hearOutput(const PiRect32& written) {
  // The sample is read at the moment of the notice. If the engine reported a rectangle before
  // storing its pixels, the old value would be recorded and the test would fail.
  heardOutputs.push_back({written, readDocumentSample(*observedDocument, written.left, written.top, 0)});
}

TEST_F(ImageService, TheOutputObserverHearsOfEachRectangleOnceItIsInTheDocument) {
  EngineDocument document = makeDocument(8, 6, kPiModeRgb);
  fill(document);
  heardOutputs.clear();
  engine->controls.outputObserver = hearOutput;
  FilterRecord& record = prepare(document);
  observedDocument = &engine->document;
  // Lent rows, then a copy reaching out of the document (two planes only), then a reduced one.
  record.inRect = record.outRect = {0, 0, 2, 8};
  ASSERT_EQ(record.advanceState(), kPiNoError);
  static_cast<uint8_t*>(record.outData)[0] = 11;
  // Handing out the buffer is not output yet; the notice comes with the next advanceState, when
  // the plug-in has finished writing.
  EXPECT_TRUE(heardOutputs.empty());
  // Half of this rectangle lies outside the 8 x 6 document, so the observer should hear the
  // clipped part, {4, 6, 6, 8}.
  record.inRect = record.outRect = {4, 6, 8, 10};
  record.outHiPlane = 1;
  ASSERT_EQ(record.advanceState(), kPiNoError);
  static_cast<uint8_t*>(record.outData)[0] = 22;
  record.inRect = record.outRect = {0, 0, 2, 2};
  // Output at a reduced rate never returns to the document, so this third request must bring no
  // notice. That is why two are expected at the end.
  record.inputRate = 2 << 16;
  ASSERT_EQ(record.advanceState(), kPiNoError);
  record.inRect = record.outRect = {};
  // Empty rectangles ask for nothing new but still close the request before them.
  ASSERT_EQ(record.advanceState(), kPiNoError);
  engine->controls.outputObserver = nullptr;

  ASSERT_EQ(heardOutputs.size(), 2U);
  const PiRect32 lent{0, 0, 2, 8}, copied{4, 6, 6, 8};
  EXPECT_EQ(std::memcmp(&heardOutputs[0].rect, &lent, sizeof lent), 0);
  EXPECT_EQ(heardOutputs[0].firstSample, 11);
  EXPECT_EQ(std::memcmp(&heardOutputs[1].rect, &copied, sizeof copied), 0);
  EXPECT_EQ(heardOutputs[1].firstSample, 22);
}

TEST_F(ImageService, ReducedRequestsFollowWhatTheDocumentHoldsNow) {
  EngineDocument document = makeDocument(8, 6, kPiModeRgb);
  fill(document);
  FilterRecord& record = prepare(document);
  // Requests one rectangle at rate 2 without output and compares it with means worked out afresh
  // from the document as it is after the call. Any reduction the engine keeps from earlier
  // requests must therefore be brought up to date. The assertions leave only this lambda.
  auto expectMeans = [&](const PiRect16& rect, const char* when) {
    record.inRect = rect;
    record.outRect = {};
    record.inputRate = 2 << 16;
    ASSERT_EQ(record.advanceState(), kPiNoError) << when;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x)
        for (int plane = 0; plane < 3; ++plane)
          ASSERT_EQ(servedSample(record.inData, record.inRowBytes, 8, y - rect.top, (x - rect.left) * 3 + plane),
                    blockMean(engine->document, x, y, plane, 2))
              << when << ": " << x << "," << y << " plane " << plane;
  };
  expectMeans({1, 1, 3, 4}, "first request");
  // The first request covered only part of the reduced picture; this one also needs blocks that
  // were not served before.
  expectMeans({0, 0, 3, 4}, "again in the same call");

  // A rate-1 output in the same call changes what the reductions hold.
  record.inputRate = 1 << 16;
  record.inRect = record.outRect = {0, 0, 6, 8};
  ASSERT_EQ(record.advanceState(), kPiNoError);
  // The 200s enter the document during the next advanceState, inside expectMeans, so the same call
  // has to store the output first and then reduce it.
  std::memset(record.outData, 200, size_t(record.outRowBytes) * 6);
  expectMeans({0, 0, 3, 4}, "after an output");

  // So does a document changed between calls.
  writeDocumentSample(engine->document, 5, 3, 1, 10);
  ASSERT_EQ(engineCall(*engine, kPiSelectorPrepare), kPiNoError);
  expectMeans({0, 0, 3, 4}, "in the next call");
}

TEST_F(ImageService, LargeDocumentsUseThe32BitRecordAndSmallOnesCanBeMadeTo) {
  // The two widths sit on either side of the limit: 30000 still fits the 16-bit rectangle, while
  // 30001 switches to the 32-bit one and leaves the 16-bit fields at 0.
  for (int32_t width : {30000, 30001}) {
    FilterRecord& record = prepare(makeDocument(width, 1, kPiModeGrayScale));
    const bool big = width > 30000;
    EXPECT_EQ(record.bigDocumentData->usesBigCoordinates, big ? 1 : 0) << width;
    EXPECT_EQ(record.bigDocumentData->filterRect32.right, width);
    EXPECT_EQ(record.filterRect.right, big ? 0 : width);
  }

  EngineDocument document = makeDocument(4, 3, kPiModeRgb);
  fill(document);
  engine->controls.bigDocument = true;
  FilterRecord& record = prepare(document);
  record.inRect = {0, 0, 1, 1};  // not the host's rectangle in this mode
  // Two rows of three pixels. With a single plane requested, the data comes packed at one byte per
  // pixel, hence the row length of 3.
  record.bigDocumentData->inRect32 = {1, 1, 3, 4};
  record.inLoPlane = record.inHiPlane = 2;
  ASSERT_EQ(record.advanceState(), kPiNoError);
  ASSERT_EQ(record.inRowBytes, 3);
  for (int32_t y = 1; y < 3; ++y)
    for (int32_t x = 1; x < 4; ++x)
      EXPECT_EQ(servedSample(record.inData, record.inRowBytes, 8, y - 1, x - 1), readDocumentSample(document, x, y, 2));
}

TEST_F(ImageService, AFloatingSelectionIsReportedInSelectionCoordinates) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "32-bit" : "16-bit");
    engine->controls.bigDocument = big;
    // Rows 2 to 6 and columns 3 to 8 make a selection 4 high and 5 wide. The filter should see it
    // as {0, 0, 4, 5}, with its place in the document given separately as the origin (2, 3).
    engine->controls.floatingSelection = {2, 3, 6, 8};
    EngineDocument document = makeDocument(10, 8, kPiModeRgb);
    document.iccProfile = {1, 2, 3};
    FilterRecord& record = prepare(document);
    EXPECT_EQ(record.filterCase, kPiCaseFloatingSelection);
    const PiBigDocument& record32 = *record.bigDocumentData;
    const PiRect32 filter = big ? record32.filterRect32
                                : PiRect32{record.filterRect.top, record.filterRect.left, record.filterRect.bottom,
                                           record.filterRect.right};
    const PiPoint32 origin = big ? record32.floatCoord32 : PiPoint32{record.floatCoord.v, record.floatCoord.h};
    EXPECT_EQ(std::vector<int32_t>({filter.top, filter.left, filter.bottom, filter.right}),
              std::vector<int32_t>({0, 0, 4, 5}));
    EXPECT_EQ(origin.v, 2);
    EXPECT_EQ(origin.h, 3);
    EXPECT_EQ(record.iccProfileData, engine->document.iccProfile.data());
    EXPECT_EQ(record.iccProfileSize, 3);
  }
}

class FloatingRuns : public ::testing::Test {
 protected:
  // Runs the filter over a floating selection of a document; the pixels before and after.
  void run(const char* filter, bool big) {
    // Keeps an untouched copy of the document in before, so the tests can compare sample by sample
    // afterwards. The controls are set before the run starts, and the play info keeps the plug-in
    // from showing a dialog.
    std::string error;
    engine = openEngine(filter, error);
    ASSERT_TRUE(engine) << error;
    before = makeDocument(150, 140, kPiModeRgb);
    fill(before);
    engine->document = before;
    engine->controls.floatingSelection = selection;
    engine->controls.bigDocument = big;
    engine->controls.playInfo = kPiPlayDontDisplay;
    ASSERT_EQ(engineRun(*engine, false), kPiNoError) << engine->refusal;
  }
  bool inSelection(int32_t x, int32_t y) const {
    return x >= selection.left && x < selection.right && y >= selection.top && y < selection.bottom;
  }
  // The size is 132 rows by 133 columns, just over 128 each way, so the second blocks are only 4
  // rows and 5 columns. Offsets that differ across and down reveal swapped coordinates.
  const PiRect32 selection{5, 12, 137, 145};  // two blocks of 128 across and down
  EngineDocument before;
  std::unique_ptr<Engine> engine;
};

TEST_F(FloatingRuns, EveryBlockOfTheFilterLandsInTheSelection) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "32-bit" : "16-bit");
    run(MASK_INVERT_FILTER, big);
    for (int32_t y = 0; y < before.height; ++y)
      for (int32_t x = 0; x < before.width; ++x)
        for (int plane = 0; plane < 3; ++plane) {
          const double was = readDocumentSample(before, x, y, plane);
          // Checking every sample of the document covers both faults at once: a block placed
          // wrongly leaves uninverted samples inside the selection or changed ones outside it.
          ASSERT_EQ(readDocumentSample(engine->document, x, y, plane), inSelection(x, y) ? 255 - was : was)
              << x << "," << y;
        }
  }
}

TEST_F(FloatingRuns, ThePlugInPaintsInsideTheSelectionOnly) {
  const char* plugin = std::getenv("CORVANTIX_PLUGIN");
  ASSERT_NE(plugin, nullptr);
  run(plugin, false);
  // Counts the changes inside the selection, because a filter that did nothing at all would pass
  // the check for untouched surroundings.
  int changedInside = 0;
  for (int32_t y = 0; y < before.height; ++y)
    for (int32_t x = 0; x < before.width; ++x)
      for (int plane = 0; plane < 3; ++plane) {
        const bool changed =
            readDocumentSample(engine->document, x, y, plane) != readDocumentSample(before, x, y, plane);
        ASSERT_TRUE(inSelection(x, y) || !changed) << x << "," << y;
        changedInside += changed;
      }
  EXPECT_GT(changedInside, 0);
}

}  // namespace

}  // namespace corvantix::hosts
