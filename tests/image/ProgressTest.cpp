/*
 * Runs band renders against a fake host and checks which progress reports reach it. The pass
 * number and pass count in the host's settings decide the fraction, the render mode decides
 * whether it goes out as a number or as text, and the host's clock limits how often. Starting sets
 * the count, the pass number is set before rendering, and ending sets it to -1.
 */
#include "FakeHost.h"

#include "render/RenderProgress.h"

namespace corvantix {

using ProgressTest = DispatcherTest;

TEST_F(ProgressTest, StartProgressKeepsAtLeastOnePassAndShowsTwoPercentInFinalRenders) {
  startProgress(host.settings, 0, services);
  EXPECT_EQ(host.settings.passCount, 1);
  ASSERT_EQ(host.progress.size(), 1u);
  EXPECT_EQ(host.progress[0], std::make_pair(2, 100));
  // A preview takes over the pass count but adds no report, so the list still holds only the
  // earlier one.
  host.settings.renderMode = kRenderPreview;
  startProgress(host.settings, 3, services);
  EXPECT_EQ(host.settings.passCount, 3);
  EXPECT_EQ(host.progress.size(), 1u);
}

TEST_F(ProgressTest, PassNumbersStayWithinThePassCount) {
  host.settings.passCount = 3;
  const struct { int32_t n, passNumber; } cases[] = {{5, 3}, {2, 2}, {1, 1}, {0, 1}, {-4, 1}};
  for (const auto& c : cases) {
    setPassNumber(host.settings, c.n);
    EXPECT_EQ(host.settings.passNumber, c.passNumber) << c.n;
  }
  endProgress(host.settings);
  EXPECT_EQ(host.settings.passNumber, -1);
}

TEST_F(ProgressTest, AtMostOneReportPerSecond) {
  host.settings.passNumber = 1;
  ASSERT_EQ(renderBands(Rect{0, 0, 130, 300}), kPiNoError);  // the clock stands still
  ASSERT_EQ(host.progress.size(), 1u);
  EXPECT_EQ(host.progress[0], std::make_pair(167, 1000));  // 1 of 6 tasks: trunc(166.7) + 1
}

// Pass 2 of 3 over 6 tasks: after c tasks the fraction is (6 + c) / 18.
TEST_F(ProgressTest, FinalRenderReportsTheFractionOfAllPasses) {
  host.settings.passCount = 3;
  host.settings.passNumber = 2;
  host.clockStep = 1.0;
  ASSERT_EQ(renderBands(Rect{0, 0, 130, 300}), kPiNoError);
  ASSERT_EQ(host.progress.size(), 6u);
  // 7/18 of 1000 is 388.9, truncated to 388 and raised by 1.
  EXPECT_EQ(host.progress.front(), std::make_pair(389, 1000));  // 7/18
  EXPECT_EQ(host.progress.back(), std::make_pair(667, 1000));   // 12/18
}

TEST_F(ProgressTest, BufferRendersWriteThePercentageText) {
  host.settings.renderMode = kRenderBuffer;
  host.settings.passNumber = 1;
  host.clockStep = 1.0;
  ASSERT_EQ(renderBands(Rect{0, 0, 130, 300}), kPiNoError);
  ASSERT_EQ(host.texts.size(), 6u);
  // Unlike the numeric report, the text is truncated without adding 1: 1 of 6 tasks is 16.7
  // percent and shows as 16.
  EXPECT_EQ(host.texts.front(), "16%");
  EXPECT_EQ(host.texts.back(), "100%");
  EXPECT_TRUE(host.progress.empty());
  // One finished layer adds 100 to the percentage of the same first task.
  host.completedLayers = 1;
  host.texts.clear();
  ASSERT_EQ(renderBands(Rect{0, 0, 130, 300}), kPiNoError);
  EXPECT_EQ(host.texts.front(), "116%");
}

TEST_F(ProgressTest, PassNumberZeroReportsNothingInAnyMode) {
  // The clock would let the tasks report, so the silence comes from the pass number.
  host.clockStep = 1.0;
  for (int32_t mode : {kRenderFinal, kRenderPreview, kRenderBuffer}) {
    host.settings.renderMode = mode;
    ASSERT_EQ(renderBands(Rect{0, 0, 130, 300}), kPiNoError);
  }
  EXPECT_TRUE(host.progress.empty());
  EXPECT_TRUE(host.texts.empty());
}

}  // namespace corvantix
