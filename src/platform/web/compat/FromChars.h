// FromChars: std::from_chars for double, for a C++ library that has it only for integers.
//
// It accepts exactly what the standard's from_chars accepts, no more: an optional '-' (never '+',
// never leading spaces), digits with an optional point, then an exponent as the format allows
// (general: optional, scientific: required, fixed: none), or "inf", "infinity", "nan", "nan(...)"
// in any case; hex floats are not read. The matched text alone is then converted by strtod, which
// rounds correctly. No match: invalid_argument and ptr == first. A value too large or too small for
// a double (overflow, or underflow to zero): result_out_of_range, ptr past the match, the value untouched.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace crumble::web {

namespace from_chars_detail {
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// Whether [p, last) starts with `word` in any case.
inline bool StartsWithWord(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || Lower(*p) != *word) return false;
  return true;
}
// The end of the match of a decimal number at p (past an optional '-'), or nullptr.
inline const char* MatchDecimal(const char* p, const char* last, std::chars_format format) {
  bool digits = false;
  while (p != last && IsDigit(*p)) ++p, digits = true;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && IsDigit(*p)) ++p, digits = true;
  }
  if (!digits) return nullptr;
  const bool exponentAllowed = format != std::chars_format::fixed;
  const bool exponentRequired = format == std::chars_format::scientific;
  if (exponentAllowed && p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      return q;
    }
  }
  return exponentRequired ? nullptr : p;
}
// The end of "inf", "infinity", "nan" or "nan(chars)" at p, or nullptr.
inline const char* MatchSpecial(const char* p, const char* last) {
  if (StartsWithWord(p, last, "infinity")) return p + 8;
  if (StartsWithWord(p, last, "inf")) return p + 3;
  if (!StartsWithWord(p, last, "nan")) return nullptr;
  p += 3;
  if (p != last && *p == '(') {
    const char* q = p + 1;
    while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) ++q;
    if (q != last && *q == ')') return q + 1;
  }
  return p;
}
}  // namespace from_chars_detail

inline std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                        std::chars_format format = std::chars_format::general) {
  using namespace from_chars_detail;
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* end = MatchSpecial(p, last);
  const bool special = end != nullptr;
  if (!special) end = MatchDecimal(p, last, format);
  if (!end) return {first, std::errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  const double parsed = std::strtod(text.c_str(), nullptr);
  // strtod flags subnormal results too; only overflow to infinity and underflow to zero are out of range.
  if (!special && errno == ERANGE && (std::isinf(parsed) || parsed == 0.0))
    return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc{}};
}

}  // namespace crumble::web
