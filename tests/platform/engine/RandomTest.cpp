#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/engine/Random.h"

namespace crumble {
namespace {

TEST(RandomTest, IntegerRangeExcludesItsUpperEndAndReachesEveryOtherValue) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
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
    ASSERT_LE(v, 0.75f);
  }
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, AFloatRangeTakesTheDrawsItSaysAndDiscardSkipsThem) {
  const float nan = std::nanf("");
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
  // Around where stepping gives way to jumping, each jump size alone and together, and past the
  // largest jump.
  for (const std::uint64_t draws :
       {0ull, 1ull, 2ull, 7ull, 31ull, 32ull, 33ull, 300ull, 2047ull, 2048ull, 4095ull, 4096ull, 12289ull}) {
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
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace crumble
