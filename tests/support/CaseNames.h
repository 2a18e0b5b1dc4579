// Names for the cases of parameterised suites, so that a listing (ctest -N, --gtest_list_tests) and a
// failure name the case ("Cases/Drift.StaysRight/SmallSteps") instead of its index or a byte dump.
//
// A suite over plain numbers or texts passes ValueNamed() to INSTANTIATE_TEST_SUITE_P, one over a case
// struct without a name field TextNamed(&Case::field); a struct's own PrintTo (beside it, where gtest
// finds it) says what the case holds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace crumble {

// A test name from any text: letters and digits kept, each other run of characters one '_' (so text
// that only differs by a space at either end still gets a name of its own), a leading minus sign as
// "minus" (so -1 and 1 differ).
[[nodiscard]] inline std::string CaseName(std::string_view text) {
  std::string out;
  bool gap = false;
  for (const char ch : text) {
    const bool word = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (word) {
      if (gap) out += '_';
      out += ch;
      gap = false;
    } else if (ch == '-' && out.empty() && !gap) {
      out += "minus";
    } else {
      gap = true;
    }
  }
  if (gap) out += '_';
  return out.empty() ? std::string("empty") : out;
}

// Names each case after its parameter: a text as it reads, anything else as gtest prints it (a number,
// a struct's PrintTo), after a word that says what it is: ValueNamed("Seed") names Seed1, Seed2, ...
[[nodiscard]] inline auto ValueNamed(std::string_view what = {}) {
  return [prefix = std::string(what)](const auto& info) {
    if constexpr (std::is_convertible_v<decltype(info.param), std::string_view>) {
      return prefix + CaseName(info.param);
    } else {
      return prefix + CaseName(::testing::PrintToString(info.param));
    }
  };
}

// Names each case after one of its text fields: TextNamed(&BadLine::text).
template <class Case, class Text>
[[nodiscard]] auto TextNamed(Text Case::*field) {
  return [field](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param.*field); };
}

}  // namespace crumble
