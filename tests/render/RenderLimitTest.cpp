// Settings reach the renderer unchecked, and it renders a copy limited to each parameter's render
// limit in the parameter table. A value past a limit paints what the limit paints (the renderer
// is no looser than its table), and a limit beyond the dialog's range paints unlike the range's
// end (the renderer is no tighter than its table).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "hosts/engine/Engine.h"
#include "settings/ParameterTable.h"

namespace corvantix::hosts {

namespace {

// Float samples keep light above full scale, so a brighter sun never saturates into sameness.
EngineDocument sourcePicture() {
  EngineDocument document = makeDocument(128, 96, kPiModeRgb96);
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x)
      for (int p = 0; p < 3; ++p) writeDocumentSample(document, x, y, p, double((x + 2 * y + 40 * p) % 256) / 255.0);
  return document;
}

class RenderLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("CORVANTIX_PLUGIN");
    ASSERT_NE(path, nullptr) << "CORVANTIX_PLUGIN names the plug-in";
    std::string error;
    engine = openEngine(path, error);
    ASSERT_TRUE(engine) << error;
    engine->controls.playInfo = kPiPlayDontDisplay;
  }

  // The defaults with one parameter set, as a recorded action gives them.
  std::vector<uint8_t> render(PiKey key, int32_t value) {
    engine->document = source;
    setEngineDescriptor(*engine, {descriptorInteger(key, value)});
    EXPECT_EQ(engineRun(*engine, false), kPiNoError) << value;
    return engine->document.pixels;
  }

  const EngineDocument source = sourcePicture();
  std::unique_ptr<Engine> engine;
};

struct RowEnd {
  SettingsField field;
  bool high;
};

// Ends where the default picture has stopped changing at the end of the dialog's range, so that a
// tighter limit cannot show there: a negative size or brightness paints nothing, a bow radius of
// 100 already puts the bow outside the picture, and spike detail is at its finest at 100.
const RowEnd kFlatPastTheDialog[] = {
    {&SettingsRecord::bowRadius, true},         {&SettingsRecord::spikeDetail, true},
    {&SettingsRecord::sunSwirlSize, false},     {&SettingsRecord::flareWidth, false},
    {&SettingsRecord::masterBrightness, false}, {&SettingsRecord::flareBrightness, false},
};

bool flatPastTheDialog(const SettingsParameter& parameter, bool high) {
  for (const RowEnd& end : kFlatPastTheDialog)
    if (end.field == parameter.field && end.high == high) return true;
  return false;
}

TEST_F(RenderLimits, PastEachLimitTheRenderIsTheLimitsAndBeyondTheDialogItStillChanges) {
  constexpr int32_t kLowest = std::numeric_limits<int32_t>::min(), kHighest = std::numeric_limits<int32_t>::max();
  int limited = 0;
  for (const SettingsParameter& parameter : kSettingsParameters) {
    if (!parameter.renderLimit || parameter.key == 0) continue;
    ++limited;
    SCOPED_TRACE(std::string(parameter.name));
    const IntegerRange limit = *parameter.renderLimit;
    const struct {
      bool high;
      int32_t at, past, farPast, dialogEnd;
    } ends[] = {{true, limit.high, limit.high + 1, kHighest, int32_t(parameter.range.high)},
                {false, limit.low, limit.low - 1, kLowest, int32_t(parameter.range.low)}};
    for (const auto& end : ends) {
      const char* side = end.high ? "high" : "low";
      const std::vector<uint8_t> atLimit = render(parameter.key, end.at);
      EXPECT_EQ(render(parameter.key, end.past), atLimit) << side << " limit " << end.at;
      EXPECT_EQ(render(parameter.key, end.farPast), atLimit) << side << " limit " << end.at;
      if (end.at != end.dialogEnd && !flatPastTheDialog(parameter, end.high)) {
        EXPECT_NE(render(parameter.key, end.dialogEnd), atLimit)
            << side << " limit " << end.at << " paints as " << end.dialogEnd << ", the dialog's end";
      }
    }
  }
  EXPECT_GT(limited, 0);
}

}  // namespace

}  // namespace corvantix::hosts
