// The browser build's from_chars for double must read exactly what the standard library's does: the
// same value, the same end, the same error, for every format. Here it is held against this machine's
// own std::from_chars.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/web/compat/FromChars.h"

namespace crumble::web {
namespace {

// One parse outcome in a form two parsers can be compared by. The end is kept as an offset from
// the start of the text, so "12.5" read whole gives 4 and a refused text gives 0.
struct Reading {
  std::ptrdiff_t consumed;
  std::errc ec;
  double value;
};

// The parser arrives as a callable because std::from_chars is an overload set and cannot be passed
// by name; the lambdas below pick the double overload.
template <class Parse>
Reading Read(const std::string& text, std::chars_format format, Parse parse) {
  double value = -12345.0;  // what an error must leave untouched
  const auto [ptr, ec] = parse(text.data(), text.data() + text.size(), value, format);
  return {ptr - text.data(), ec, value};
}

TEST(FromCharsTest, ReadsWhatTheStandardLibraryReads) {
  // Each text runs under all three formats, and the right answer shifts with them. "1e5" is 100000
  // with 3 characters consumed under general, but 1 with 1 consumed under fixed, which stops at
  // the exponent. A plain "1" is an error under scientific, which requires an exponent.
  const char* cases[] = {"0",
                         "-0",
                         "1",
                         "12.5",
                         "-12.5",
                         ".5",
                         "5.",
                         ".",
                         "-",
                         "+1",
                         " 1",
                         "1 ",
                         "1e5",
                         "1E-5",
                         "1e+5",
                         "1e",
                         "1e+",
                         "1ex",
                         "2.5e3x",
                         "0x1p3",
                         "inf",
                         "-INF",
                         "Infinity",
                         "infin",
                         "nan",
                         "NaN(abc_1)",
                         "nan(",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "0.1",
                         "123456789012345678901234567890",
                         "00012",
                         "1.2.3",
                         "e5",
                         "",
                         "3.14159265358979323846",
                         "4.9406564584124654e-324",
                         "1.7976931348623157e308"};
  for (const std::chars_format format :
       {std::chars_format::general, std::chars_format::fixed, std::chars_format::scientific}) {
    for (const char* c : cases) {
      const std::string text(c);
      const Reading ours =
          Read(text, format, [](const char* f, const char* l, double& v, std::chars_format fmt) {
            return FromChars(f, l, v, fmt);
          });
      const Reading theirs =
          Read(text, format, [](const char* f, const char* l, double& v, std::chars_format fmt) {
            return std::from_chars(f, l, v, fmt);
          });
      SCOPED_TRACE("\"" + text + "\" format " + std::to_string(static_cast<int>(format)));
      EXPECT_EQ(ours.ec, theirs.ec);
      EXPECT_EQ(ours.consumed, theirs.consumed);
      // NaN never equals itself and its sign and payload bits may differ between parsers, so being
      // NaN is all that is asked.
      if (std::isnan(theirs.value)) {
        EXPECT_TRUE(std::isnan(ours.value));
      } else {
        // Comparing bytes tells -0 from 0, which == would call equal. On an error that leaves the
        // value alone, both sides must still hold the -12345.0 that Read put there.
        EXPECT_EQ(std::memcmp(&ours.value, &theirs.value, sizeof(double)), 0)
            << ours.value << " vs " << theirs.value;
      }
    }
  }
}

}  // namespace
}  // namespace crumble::web
