/*
 * Checks evaluateEnableInfo, which decides from a textual expression and an image mode whether a
 * filter is enabled. Table-driven cases cover two full filter expressions over ten modes, then
 * single operators and their precedence, then malformed input. A true return means the expression
 * parsed, with the answer in the enabled argument; a false return comes with a message in the
 * error argument.
 */
#include <gtest/gtest.h>

#include "hosts/engine/EnableInfo.h"

namespace corvantix::hosts {

namespace {

constexpr const char* kFirst = "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode) ";
// Wider than the first by Gray32Mode and RGB96Mode, so the two expressions differ for modes 16 and
// 17 in the table below.
constexpr const char* kSecond =
    "( in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode, Gray32Mode, RGB96Mode) ) && "
    "(PSHOP_ImageMode !=  MultichannelMode) ";

TEST(EnableInfo, TheFiltersExpressionsAcrossImageModes) {
  struct Case {
    int16_t mode;
    bool first, second;
  };
  // gray 1, RGB 3, CMYK 4, multichannel 7, Lab 9, gray16 10, RGB48 11, RGB96 16, gray32 17
  const Case cases[] = {{1, true, true},  {3, true, true},  {4, false, false}, {7, false, false}, {9, false, false},
                        {10, true, true}, {11, true, true}, {16, false, true}, {17, false, true}, {0, false, false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so an evaluator that returned true without
    // setting it would fail.
    bool enabled = !c.first;
    std::string error;
    ASSERT_TRUE(evaluateEnableInfo(kFirst, c.mode, enabled, error)) << error;
    EXPECT_EQ(enabled, c.first) << "first, mode " << c.mode;
    enabled = !c.second;
    ASSERT_TRUE(evaluateEnableInfo(kSecond, c.mode, enabled, error)) << error;
    EXPECT_EQ(enabled, c.second) << "second, mode " << c.mode;
  }
}

TEST(EnableInfo, OperatorsAndPrecedence) {
  struct Case {
    const char* expression;
    int16_t mode;
    bool expected;
  };
  // The precedence pair shows the grouping: true || (false && false) is true, whereas (true ||
  // false) && false is false. Names and plain numbers mix freely, and the last case has no spaces
  // around its operators.
  const Case cases[] = {
      {"PSHOP_ImageMode == RGBMode", 3, true},
      {"PSHOP_ImageMode != RGBMode", 3, false},
      {"true || false && false", 3, true},  // && binds tighter than ||
      {"(true || false) && false", 3, false},
      {"!(PSHOP_ImageMode == 7)", 7, false},
      {"! in (PSHOP_ImageMode, 1, 3)", 4, true},
      {"in (PSHOP_ImageMode, BitmapMode)", 0, true},
      {"PSHOP_ImageMode==Gray32Mode&&true", 17, true},
  };
  for (const Case& c : cases) {
    bool enabled = !c.expected;
    std::string error;
    ASSERT_TRUE(evaluateEnableInfo(c.expression, c.mode, enabled, error)) << c.expression << ": " << error;
    EXPECT_EQ(enabled, c.expected) << c.expression;
  }
}

TEST(EnableInfo, MalformedExpressionsAreErrors) {
  struct Case {
    std::string expression;
    const char* message;
  };
  // The two cases with 500 repeated characters are well formed apart from their depth; the
  // evaluator must report them instead of recursing without limit.
  const Case cases[] = {
      {"", "unexpected end"},
      {"in (PSHOP_ImageMode, RGBMode", "expected \")\""},
      {"in PSHOP_ImageMode", "expected \"(\""},
      {"in (PSHOP_ImageMode)", "expected \",\""},
      {"PSHOP_ImageMode != PurpleMode", "unknown name \"PurpleMode\""},
      {"true && ", "unexpected end"},
      {"true false", "unexpected text"},
      {"3x == 3", "bad number"},
      {"99999999999 == 1", "bad number"},
      {"RGBMode # 1", "unexpected text"},
      {std::string(500, '(') + "true" + std::string(500, ')'), "nested too deeply"},
      {std::string(500, '!') + "true", "nested too deeply"},
  };
  for (const Case& c : cases) {
    bool enabled = false;
    std::string error;
    EXPECT_FALSE(evaluateEnableInfo(c.expression, 3, enabled, error)) << c.expression;
    // The expected text may stand anywhere in the error, so surrounding wording can change without
    // breaking the test.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.expression << ": " << error;
  }
}

}  // namespace

}  // namespace corvantix::hosts
