// What emscripten's libc++ 13 lacks of the C++20 library the code uses, given in its place and
// included ahead of every source of the browser build. Each piece stands back where the
// library has its own.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

#ifndef __cpp_lib_smart_ptr_for_overwrite
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t count) {
  return unique_ptr<T>(new remove_extent_t<T>[count]);
}
template <class T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite() { return unique_ptr<T>(new T); }
#endif

#if _LIBCPP_VERSION < 14000
// The general format's grammar: no leading blank or '+', no hexadecimal; the value correctly
// rounded, as strtod gives it in the "C" locale the browser build always has.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const string text(first, last);
  if (text.empty() || text[0] == '+' || text[0] == ' ' || text.find_first_of("xX") != string::npos)
    return {first, errc::invalid_argument};
  char* stop = nullptr;
  const double parsed = strtod(text.c_str(), &stop);
  if (stop == text.c_str()) return {first, errc::invalid_argument};
  value = parsed;
  return {first + (stop - text.c_str()), errc()};
}

// The shortest digits that read back as the same value.
inline to_chars_result to_chars(char* first, char* last, double value) {
  char digits[40];
  int length = 0;
  for (int precision = 1; precision <= 17; ++precision) {
    length = snprintf(digits, sizeof digits, "%.*g", precision, value);
    if (strtod(digits, nullptr) == value || isnan(value)) break;
  }
  if (length < 0 || last - first < length) return {last, errc::value_too_large};
  for (int i = 0; i < length; ++i) first[i] = digits[i];
  return {first + length, errc()};
}
#endif

}  // namespace std
