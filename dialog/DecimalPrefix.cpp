/*
 * Finds where the number ends first and converts it second. LeadingDecimal walks the grammar with
 * skipDigits, then hands just that span to std::from_chars and puts the sign back itself. For
 * "-1.5e2abc" the span ends after "e2", 1.5e2 is converted and the result is -150.
 */
#include "dialog/DecimalPrefix.h"

#include <charconv>
#include <limits>
#include <string>

namespace corvantix::dialog {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

size_t skipDigits(std::string_view text, size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

}  // namespace

double LeadingDecimal(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isSpace(text[at])) ++at;
  const size_t start = at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const size_t integerEnd = skipDigits(text, at);
  bool digits = integerEnd > at;
  at = integerEnd;
  if (at < text.size() && text[at] == '.') {
    const size_t fractionEnd = skipDigits(text, at + 1);
    // A point needs a digit on at least one side: "5." and ".5" are numbers, "." is not.
    if (digits || fractionEnd > at + 1) {
      digits = true;
      at = fractionEnd;
    }
  }
  // Returning here also keeps text[start] below within bounds when the text is empty or all white
  // space.
  if (!digits) return 0.0;
  bool positiveExponent = true;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
      positiveExponent = text[exponent] == '+';
      ++exponent;
    }
    const size_t exponentEnd = skipDigits(text, exponent);
    // An "e" without digits after it is left out, so "3e+" reads as 3.
    if (exponentEnd > exponent) at = exponentEnd;
  }
  // from_chars takes no leading '+' and reads the same way whatever the C locale says.
  const bool negative = text[start] == '-';
  const size_t unsignedStart = text[start] == '+' || negative ? start + 1 : start;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + unsignedStart, text.data() + at, value);
  // The error does not tell too large from too small, so the exponent's sign decides: "1e-999"
  // gives 0.
  if (error == std::errc::result_out_of_range)
    value = positiveExponent ? std::numeric_limits<double>::infinity() : 0.0;
  else if (error != std::errc() || end != text.data() + at)
    value = 0.0;
  return negative ? -value : value;
}

}  // namespace corvantix::dialog
