/*
 * Checks the string resources by id: tooltips for the controls of a dialog template, related texts
 * that must differ, and ids that must give an empty string. A tooltip's id is a fixed base plus
 * its control's id.
 */
#include <gtest/gtest.h>

#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"

namespace corvantix {
namespace {

TEST(StringTable, EveryMainDialogControlHasATooltipThatFitsItsBuffer) {
  for (const ui::ControlTemplate& control : findDialogTemplate("DISSOLVESANSPARAM")->controls) {
    const std::string_view text = resourceString(kTooltipStringBase + control.id);
    EXPECT_GE(text.size(), 20u) << control.id;
    EXPECT_LE(text.size(), kMaxResourceStringLength) << control.id;
    // A zero inside the text would end it early for code that reads it as a C string.
    EXPECT_EQ(text.find('\0'), std::string_view::npos) << control.id;
  }
}

TEST(StringTable, ASliderItsFieldAndItsLabelSpeakOfTheSameThingInTheirOwnWay) {
  const std::string_view slider = resourceString(737), field = resourceString(786), label = resourceString(736);
  for (std::string_view text : {slider, field, label}) EXPECT_EQ(text.substr(0, 10), "Sun radius");
  EXPECT_NE(slider.find("Drag"), std::string_view::npos);
  EXPECT_NE(field.find("Type"), std::string_view::npos);
  EXPECT_NE(slider, field);
  EXPECT_NE(resourceString(759), resourceString(755));  // bow radius and halo radius differ
}

TEST(StringTable, IdsWithoutAStringAreEmpty) {
  // The ids include negative ones and gaps between used numbers, not just values past the end.
  for (int32_t id : {-1, 0, 699, 700, 701, 705, 720, 901, 5000}) EXPECT_TRUE(resourceString(id).empty()) << id;
}

}  // namespace
}  // namespace corvantix
