/*
 * Checks the conversion between moments and their fixed UTC text, and the clock the game reads.
 * Formatting and parsing are tested as a pair over the same table, and parsing alone against a
 * list of near misses. The game clock is driven by stepping a World frame by frame, so its time
 * can be predicted, and is compared with the system clock when it has no start moment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "platform/engine/World.h"
#include "platform/services/Clock.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

using namespace std::chrono;

// Builds a moment from calendar fields without checking them, so callers must pass a real date.
UtcTime At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return UtcTime{sys_days{year{y} / month{mo} / day{d}}} + hours{h} + minutes{mi} + seconds{s};
}

struct TextCase {
  const char* name;
  UtcTime moment;
  const char* text;
};
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class UtcTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(UtcTextTest, WritesTheFixedFormAndReadsItBackToTheWholeSecond) {
  const TextCase& c = GetParam();
  EXPECT_EQ(FormatUtc(c.moment), c.text);
  const std::optional<UtcTime> back = ParseUtc(c.text);
  ASSERT_TRUE(back.has_value());
  // The text has no fraction, so the result equals the moment rounded down. One microsecond before
  // 1970 comes back as 23:59:59 on the day before, not as the epoch.
  EXPECT_EQ(*back, floor<seconds>(c.moment));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UtcTextTest,
    ::testing::Values(TextCase{"Epoch", UtcTime{}, "1970-01-01T00:00:00Z"},
                      TextCase{"LeapDay", At(2024, 2, 29, 23, 59, 59), "2024-02-29T23:59:59Z"},
                      TextCase{"LeapCentury", At(2000, 2, 29, 12, 0, 0), "2000-02-29T12:00:00Z"},
                      TextCase{"FirstYear", At(0, 1, 1, 0, 0, 0), "0000-01-01T00:00:00Z"},
                      TextCase{"LastMoment", At(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59Z"},
                      TextCase{"FractionDropped", At(2026, 12, 23, 13, 21, 26) + microseconds{999999},
                               "2026-12-23T13:21:26Z"},
                      // Before 1970 the count is negative: dropping the fraction still goes to the past.
                      TextCase{"FractionBeforeEpoch", UtcTime{} - microseconds{1}, "1969-12-31T23:59:59Z"}),
    [](const auto& info) { return std::string(info.param.name); });

class UtcTextRejectTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UtcTextRejectTest, RejectsAnythingButTheExactForm) {
  EXPECT_EQ(ParseUtc(GetParam()), std::nullopt) << GetParam();
}

// The list mixes wrong shapes, such as a missing Z or a one-digit month, with well-shaped
// impossible values. 1900 was not a leap year, so its February 29 is refused, and so is a second
// of 60.
INSTANTIATE_TEST_SUITE_P(
    Malformed, UtcTextRejectTest,
    ::testing::Values("", "2026-12-23T13:21:26", "2026-12-23 13:21:26Z", "2026-12-23T13:21:26z",
                      "2026-12-23T13:21:26+00:00", "2026-12-23T13:21:26.5Z", " 2026-12-23T13:21:26Z",
                      "2026-12-23T13:21:26Z ", "2026-1-23T13:21:26Z", "+026-12-23T13:21:26Z",
                      "2026-12-23T13:2a:26Z", "2026/12/23T13:21:26Z", "2026-02-29T00:00:00Z",
                      "1900-02-29T00:00:00Z", "2026-04-31T00:00:00Z", "2026-13-01T00:00:00Z",
                      "2026-00-10T00:00:00Z", "2026-12-00T00:00:00Z", "2026-12-23T24:00:00Z",
                      "2026-12-23T23:60:00Z", "2026-12-23T23:59:60Z", "12/23/2026 1:21:26 PM"),
    ValueNamed());

TEST(UtcText, CompactFormNamesTheSameSecond) {
  EXPECT_EQ(FormatUtcCompact(At(2026, 3, 4, 5, 6, 7) + microseconds{500}), "20260304T050607Z");
}

TEST(GameClock, StartsAtTheGivenMomentAndRunsOnWithGameTimeOnly) {
  World world;
  const UtcTime start = At(2026, 1, 1, 0, 0, 0);
  GameClock clock(world.time(), start);
  EXPECT_EQ(clock.UtcNow(), start);
  // 90 frames of a sixtieth add up to about 1.5 seconds.
  for (int i = 0; i < 90; ++i) world.Frame(1.0 / 60.0);
  const duration<double> played{world.time().timeAsDouble()};
  ASSERT_GT(played.count(), 1.0);
  // The expected value comes from the world's own time, cut to whole microseconds, so accumulated
  // rounding in the frames does not matter.
  EXPECT_EQ(clock.UtcNow(), start + floor<microseconds>(played));

  // A frozen game freezes the clock: it follows game time, not the real time frames take.
  const UtcTime before = clock.UtcNow();
  world.SetTimeScale(0.0f);
  for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60.0);
  EXPECT_EQ(clock.UtcNow(), before);
}

TEST(GameClock, WithoutAStartMomentReadsTheSystemClock) {
  World world;
  GameClock clock(world.time(), std::nullopt);
  // The reading must fall between two taken around it. Both are cut to microseconds; an uncut
  // first reading could be later than a clock value that was cut.
  const auto before = floor<microseconds>(system_clock::now());
  const UtcTime now = clock.UtcNow();
  const auto after = floor<microseconds>(system_clock::now());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(UtcTextDeathTest, AYearTheFormCannotHoldIsAProgrammingError) {
  // At can represent the year 10000, so it is the formatting that must stop the program.
  EXPECT_DEATH((void)FormatUtc(At(10000, 1, 1, 0, 0, 0)), "years 0000 to 9999");
}

}  // namespace
}  // namespace crumble
