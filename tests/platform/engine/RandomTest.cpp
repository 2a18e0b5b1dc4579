/*
 * Checks the ranges, repeatability and skipping of a seeded generator. Range turns draws into
 * values between two ends, and Discard moves the generator on as if that many draws had been
 * taken. The skipping tests run two generators from one seed, one drawing and one discarding, and
 * then compare their next outputs, which agree only if both stand at the same place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "platform/engine/Random.h"

namespace crumble {
namespace {

TEST(RandomTest, IntegerRangeExcludesItsUpperEndAndReachesEveryOtherValue) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // The possible results are -3 to 3, seven values, which is the size the set must reach.
    const int v = r.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(r.Range(1, 2), 1);
  EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its lower end";
}

TEST(RandomTest, FloatRangeStaysInsideBothEnds) {
  Random r(11);
  for (int i = 0; i < 100000; ++i) {
    const float v = r.Range(0.25f, 0.75f);
    ASSERT_GE(v, 0.25f);
    // The upper end is allowed here, unlike in the integer range.
    ASSERT_LE(v, 0.75f);
  }
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, AFloatRangeTakesTheDrawsItSaysAndDiscardSkipsThem) {
  const float nan = std::nanf("");
  // Covers rising, equal and reversed ends and a NaN at either end, since the number of draws may
  // depend on them.
  const struct {
    float a, b;
  } cases[] = {{0.0f, 1.0f}, {-2.0f, -1.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {nan, 1.0f}, {0.0f, nan}};
  for (const auto& c : cases) {
    Random ranged(3), skipped(3);
    (void)ranged.Range(c.a, c.b);
    skipped.Discard(Random::DrawsOfRange(c.a, c.b));
    EXPECT_EQ(ranged.NextU32(), skipped.NextU32()) << c.a << ".." << c.b;
  }
}

TEST(RandomTest, DiscardingManyDrawsLandsWhereDrawingThemDoes) {
  // Around where stepping gives way to jumping, each jump size alone and together, every value of
  // each of the count's base-16 digits, and past the largest jump.
  std::vector<std::uint64_t> counts = {0,    1,    2,    7,    31,   32,   33,   300,
                                       2047, 2048, 4095, 4096, 4097, 8191, 12289};
  for (std::uint64_t v = 1; v < 16; ++v) {
    counts.push_back(v * 16 + (v % 3) * 5);
    // Gives the base-16 digits v, 15 - v, v: for v = 1 that is 256 + 224 + 1 = 481, or 1, 14, 1.
    counts.push_back(v * 256 + (15 - v) * 16 + v);
  }
  for (const std::uint64_t draws : counts) {
    for (const std::uint64_t seed : {11ull, 12ull}) {
      Random drawn(seed), skipped(seed);
      for (std::uint64_t i = 0; i < draws; ++i) (void)drawn.NextU32();
      skipped.Discard(draws);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(drawn.NextU32(), skipped.NextU32()) << draws << " draws";
    }
  }
}

TEST(RandomTest, ASeedReproducesTheSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const auto x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    // The |= does not short-circuit, so c draws in every round and stays in step with a and b.
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace crumble
