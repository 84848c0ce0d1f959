/*
 * Checks that LeadingDecimal reads the decimal number at the start of a text, after any blanks,
 * and gives 0 when there is none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dialog/DecimalPrefix.h"

namespace corvantix::dialog {
namespace {

TEST(DecimalPrefix, OnlyTheDecimalGrammarCounts) {
  const double infinity = std::numeric_limits<double>::infinity();
  // An exponent counts only with digits behind it: "1e+" gives 1, while "+3.5e2x" gives 350 and
  // drops the x.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"150", 150},        {"12.7", 12.7},
      {"  +3.5e2x", 350},  {".5", 0.5},
      {"5.", 5},           {"-7", -7},
      {"abc", 0},          {"", 0},
      {"nan", 0},          {"inf", 0},
      {"infinity", 0},     {"0x50", 0},
      {"1e999", infinity}, {"-1e999", -infinity},
      {"1e-999", 0},       {"1e", 1},
      {"1e+", 1},          {"2E3", 2000},
      {"e5", 0},           {"--1", 0},
      {"+.e1", 0},         {"4 5", 4},
      {"\t9", 9},          {"1,5", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingDecimal(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace corvantix::dialog
