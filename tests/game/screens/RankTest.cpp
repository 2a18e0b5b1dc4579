/*
 * Raises a win at a chosen number of trophy points and checks what the trophy panel shows straight
 * away, around 1.5 s later and once its bar has stopped growing. A row of the table seeds the
 * points into an in-memory store, so the panel meets them as a saved profile. The checks share one
 * running world and depend on their order, because the later ones count game time from the win.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/Rank.h"
#include "game/screens/ScreensWorld.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {

using testing::ScreensWorld;

struct TrophyCase {
  int rank;  // trophy points before the win
  const char* startSprite;
  const char* endSprite;  // null: the next trophy is hidden
  const char* first;
  const char* second;
  // Index into the panel's sliderFillValues for the fill shown before this win is counted.
  int fillIndex;    // -1: the bar keeps the scene's fill
  int greenAtOnce;  // dots 0 .. greenAtOnce-1
  int greenLater;   // the dot that turns green 1.5 s later; -1: none
};

void PrintTo(const TrophyCase& c, std::ostream* os) {
  *os << c.rank << " trophy points";
}

class TrophyDisplayTest : public ::testing::TestWithParam<TrophyCase> {};

TEST_P(TrophyDisplayTest, ShowsTheBandThenFillsTheDotOfThisWin) {
  const TrophyCase& c = GetParam();
  MemoryPrefsStore store;
  // The points must be stored before ScreensWorld is built, since its constructor takes a copy of
  // the store and loads the scene.
  store.SetInt("Rank", c.rank);
  ScreensWorld w(store);
  w.RunUntil(0.6);
  w.Raise(EventKind::ON_WIN);
  Rank& rank = w.Get<Rank>("Win/Rank");
  // Gives the indices of the green dots in ascending order, so the result compares directly with a
  // list built by counting up.
  auto greenDots = [&rank] {
    std::vector<int> green;
    for (std::size_t d = 0; d < rank.dotsImages.size(); ++d)
      if (rank.dotsImages[d]->sprite.name == "ui/dot_green") green.push_back(static_cast<int>(d));
    return green;
  };

  EXPECT_EQ(rank.startTrophy->sprite.name, c.startSprite);
  EXPECT_EQ(w.Shown("Rank/endTrophy"), c.endSprite != nullptr);
  if (c.endSprite) {
    EXPECT_EQ(rank.endTrophy->sprite.name, c.endSprite);
  }
  EXPECT_EQ(w.Get<Text>("Rank/firstTrophyLevelTxt").text, c.first);
  EXPECT_EQ(w.Get<Text>("Rank/secondTrophyLevelTxt").text, c.second);
  const float sceneFill = 0.0f;
  EXPECT_FLOAT_EQ(rank.barSlider->fillAmount,
                  c.fillIndex < 0 ? sceneFill : rank.sliderFillValues[c.fillIndex]);
  std::vector<int> expected;
  for (int d = 0; d < c.greenAtOnce; ++d) expected.push_back(d);
  EXPECT_EQ(greenDots(), expected);

  // Running 1.45 s and then 0.1 s puts the two looks on either side of the 1.5 s mark.
  w.Run(1.45);
  EXPECT_EQ(greenDots(), expected) << "not before 1.5 s";
  w.Run(0.1);
  if (c.greenLater >= 0) expected.push_back(c.greenLater);
  EXPECT_EQ(greenDots(), expected);
  // The bar grows with the dot, to the fill that counts this win: the next entry of the table, or a
  // whole bar for the band's seventh dot.
  const float before = c.fillIndex < 0 ? sceneFill : rank.sliderFillValues[c.fillIndex];
  // With fillIndex 2 the bar must end at entry 3, while the last index has no next entry and ends
  // at 1.0.
  const float after = c.fillIndex < 0 ? sceneFill
                      : static_cast<std::size_t>(c.fillIndex) + 1 < rank.sliderFillValues.size()
                          ? rank.sliderFillValues[c.fillIndex + 1]
                          : 1.0f;
  // The bar may still be moving here, so it is held to a range first and to the exact fill half a
  // second later.
  EXPECT_GE(rank.barSlider->fillAmount, before);
  EXPECT_LE(rank.barSlider->fillAmount, after);
  w.Run(0.5);
  EXPECT_FLOAT_EQ(rank.barSlider->fillAmount, after);
  if (c.greenLater >= 0) {
    EXPECT_GT(after, before) << "the bar fills as the dot does";
  }
  EXPECT_EQ(w.game().Rank(), c.rank + 1);
}

// Bands begin at multiples of seven: 9 is two past 7, so dots 0 and 1 are green at once and dot 2
// follows. 28 and 34 expect the same first dot and first fill, and at 35 neither the dots nor the
// bar change.
INSTANTIATE_TEST_SUITE_P(
    Ranks, TrophyDisplayTest,
    ::testing::Values(TrophyCase{0, "ui/trophy_bronze", "ui/trophy_silver", "1", "2", 0, 0, 0},
                      TrophyCase{6, "ui/trophy_bronze", "ui/trophy_silver", "1", "2", 6, 6, 6},
                      TrophyCase{7, "ui/trophy_silver", "ui/trophy_gold", "2", "3", 0, 0, 0},
                      TrophyCase{9, "ui/trophy_silver", "ui/trophy_gold", "2", "3", 2, 2, 2},
                      TrophyCase{28, "ui/trophy_diamond", nullptr, "5", "6", 0, 0, 0},
                      TrophyCase{34, "ui/trophy_diamond", nullptr, "5", "6", 0, 0, 0},
                      TrophyCase{35, "ui/trophy_diamond", nullptr, "5", "6", -1, 0, -1}),
    [](const auto& info) { return "rank" + std::to_string(info.param.rank); });

}  // namespace
}  // namespace crumble
