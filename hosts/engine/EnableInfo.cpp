/*
 * Parses and evaluates an enable expression in one pass, without building a tree: each grammar
 * level is a method that consumes its part of the text and returns an int, non-zero meaning true.
 * Control descends from orExpression to primary, which goes back up for parentheses and membership
 * lists. The methods share the read position, the nesting depth and the first error; once that is
 * set, loops stop and primary returns 0, so a value counts only after the error has been tested.
 */
#include "hosts/engine/EnableInfo.h"

#include <cctype>

namespace corvantix::hosts {

namespace {

struct ModeName {
  std::string_view name;
  int value;
};

constexpr ModeName kModeNames[] = {
    {"BitmapMode", 0},     {"GrayScaleMode", 1},    {"IndexedMode", 2},
    {"RGBMode", 3},        {"CMYKMode", 4},         {"HSLMode", 5},
    {"HSBMode", 6},        {"MultichannelMode", 7}, {"DuotoneMode", 8},
    {"LabMode", 9},        {"Gray16Mode", 10},      {"RGB48Mode", 11},
    {"Lab48Mode", 12},     {"CMYK64Mode", 13},      {"DeepMultichannelMode", 14},
    {"Duotone16Mode", 15}, {"RGB96Mode", 16},       {"Gray32Mode", 17},
};

constexpr int kDeepestNesting = 64;

// Recursive descent over the text; the first error stops everything.
struct Evaluator {
  std::string_view text;
  int imageMode = 0;
  size_t at = 0;
  int depth = 0;
  std::string error;

  void skipBlanks() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  }
  bool accept(std::string_view token) {
    skipBlanks();
    if (text.substr(at, token.size()) != token) return false;
    at += token.size();
    return true;
  }
  void fail(const std::string& what) {
    if (error.empty()) error = what + " at character " + std::to_string(at);
  }
  void expect(std::string_view token) {
    if (!accept(token)) fail("expected \"" + std::string(token) + "\"");
  }
  std::string_view word() {
    skipBlanks();
    const size_t start = at;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) ++at;
    return text.substr(start, at - start);
  }

  int orExpression() {
    // The outermost expression is level one, and parentheses, list members and ! share the budget:
    // 63 nested pairs of parentheses pass, a 64th fails. This bounds the recursion.
    if (++depth > kDeepestNesting) {
      fail("nested too deeply");
      return 0;
    }
    // A right operand is parsed even when value already settles the result, because its text must
    // be consumed. A lone operand keeps its number, so (RGBMode) is still 3.
    int value = andExpression();
    while (error.empty() && accept("||")) value = (andExpression() != 0) | (value != 0);
    --depth;
    return value;
  }
  int andExpression() {
    int value = comparison();
    while (error.empty() && accept("&&")) value = (comparison() != 0) & (value != 0);
    return value;
  }
  int comparison() {
    const int left = unary();
    if (accept("==")) return left == unary();
    if (accept("!=")) return left != unary();
    return left;
  }
  int unary() {
    skipBlanks();
    if (text.substr(at, 2) != "!=" && accept("!")) {
      if (++depth > kDeepestNesting) {
        fail("nested too deeply");
        return 0;
      }
      const int value = unary() == 0;
      --depth;
      return value;
    }
    return primary();
  }
  int primary() {
    if (!error.empty()) return 0;
    if (accept("(")) {
      const int value = orExpression();
      expect(")");
      return value;
    }
    const size_t start = at;
    const std::string_view name = word();
    if (name.empty()) {
      fail(at < text.size() ? "unexpected \"" + std::string(1, text[at]) + "\"" : "unexpected end");
      return 0;
    }
    if (name == "in") return membership();
    if (std::isdigit(static_cast<unsigned char>(name[0]))) return number(name, start);
    if (name == "true") return 1;
    if (name == "false") return 0;
    if (name == "PSHOP_ImageMode") return imageMode;
    for (const ModeName& mode : kModeNames)
      if (mode.name == name) return mode.value;
    at = start;
    fail("unknown name \"" + std::string(name) + "\"");
    return 0;
  }
  int membership() {
    expect("(");
    const int subject = orExpression();
    bool found = false;
    expect(",");
    // The call stands left of || so that members after a match are still parsed. With image mode
    // 10, the list RGBMode, Gray16Mode compares 3, then 10, and gives true.
    do found = (orExpression() == subject) || found;
    while (error.empty() && accept(","));
    expect(")");
    return found;
  }
  int number(std::string_view digits, size_t start) {
    int value = 0;
    for (char c : digits) {
      // Tested before multiplying, so value is at most 99999 there and the result at most 999999;
      // a seventh significant digit fails, as does the letter in 12a.
      if (!std::isdigit(static_cast<unsigned char>(c)) || value > 99999) {
        at = start;
        fail("bad number \"" + std::string(digits) + "\"");
        return 0;
      }
      value = value * 10 + (c - '0');
    }
    return value;
  }
};

}  // namespace

bool evaluateEnableInfo(std::string_view expression, int16_t imageMode, bool& enabled, std::string& error) {
  Evaluator evaluator;
  evaluator.text = expression;
  evaluator.imageMode = imageMode;
  const int value = evaluator.orExpression();
  evaluator.skipBlanks();
  // Text the grammar leaves over is an error: 1 == 1 == 1 stops at the second ==, because
  // comparisons do not chain.
  if (evaluator.error.empty() && evaluator.at != expression.size()) evaluator.fail("unexpected text");
  if (!evaluator.error.empty()) {
    error = evaluator.error;
    return false;
  }
  enabled = value != 0;
  return true;
}

}  // namespace corvantix::hosts
