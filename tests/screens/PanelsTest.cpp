/*
 * Plays a round to its end and checks the panel that follows: its timing, pay, tripling button and
 * reload. The win and lose panels run through the same tests, with a PanelCase supplying the
 * events, paths and amounts that differ. Every parameterised test starts from a store with 1000
 * money and rank 3, so expected totals are written as offsets from those. The end event leads to
 * the pay, a separate reward event adds the tripled part, and the continue button leads to a new
 * scene load. A last test outside the suite checks that a death leaves the win panel hidden.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/ButtonWiggleAnimation.h"
#include "screens/ScreensWorld.h"

namespace crumble {
namespace {

using testing::ScreensWorld;

// The two end panels share a shape; a case says what differs.
struct PanelCase {
  const char* name;
  EventKind end;          // what ends the round
  EventKind tripled;      // the reward event of a watched tripling video
  const char* panel;      // the component's object
  const char* moneyText;  // path of its money label
  const char* x3Button;   // path of its tripling button
  // With 0 the panel must be up as soon as the event has been raised, with no time run in between.
  double showDelay;       // seconds from the end to the panel
  int pay;
  int rankGain;
};

const PanelCase kPanels[] = {
    {"Win", EventKind::ON_WIN, EventKind::REWARD_TRIPLED, "Win", "Win/moneyText", "Win/x3RewardButton", 0.0,
     100, 1},
    {"Loose", EventKind::ON_DIED, EventKind::REWARD_TRIPLED_ON_LOOSE, "Loose", "Loose/moneyTxt",
     "Loose/x3RewardBtn", 1.0, 50, 0},
};

class PanelTest : public ::testing::TestWithParam<PanelCase> {
 protected:
  PanelTest() : w(StartingMoney()) {}
  // Static because the constructor calls it to build w, before any member exists.
  static MemoryPrefsStore StartingMoney() {
    MemoryPrefsStore store;
    store.SetInt("Money", 1000);
    store.SetInt("Rank", 3);
    return store;
  }
  // Ends the round at 1 s and waits for the panel.
  void EndRound() {
    w.RunUntil(1.0);
    w.Raise(GetParam().end);
    w.Run(GetParam().showDelay);
  }
  std::string Path(const char* leaf) const { return std::string(GetParam().panel) + "/" + leaf; }
  ScreensWorld w;
};

TEST_P(PanelTest, PaysAndShowsTheTotalWhenThePanelAppears) {
  const PanelCase& c = GetParam();
  w.RunUntil(1.0);
  w.Raise(c.end);
  if (c.showDelay > 0) {
    EXPECT_FALSE(w.Shown(Path("panel")));
    // For the 1 s delay this looks at 0.95 s, when neither panel nor pay may have come, and then
    // at 1.01 s, when both must have.
    w.Run(c.showDelay - 0.05);
    EXPECT_FALSE(w.Shown(Path("panel"))) << "not before its delay";
    EXPECT_EQ(w.game().Money(), 1000);
    w.Run(0.06);
  }
  EXPECT_TRUE(w.Shown(Path("panel")));
  EXPECT_TRUE(w.Shown(c.x3Button));
  EXPECT_EQ(w.game().Money(), 1000 + c.pay);
  EXPECT_EQ(w.prefs.GetInt("Money"), 1000 + c.pay);
  EXPECT_EQ(w.Get<Text>(c.moneyText).text, std::to_string(1000 + c.pay));
  EXPECT_EQ(w.game().Rank(), 3 + c.rankGain);
}

TEST_P(PanelTest, AWatchedTriplingAddsTwiceThePayAndHidesItsButton) {
  const PanelCase& c = GetParam();
  EndRound();
  w.Raise(c.tripled);
  // The first pay is already in, so the event adds two more: a win goes from 1100 to 1300, a loss
  // from 1050 to 1150.
  EXPECT_EQ(w.game().Money(), 1000 + 3 * c.pay);
  EXPECT_EQ(w.Get<Text>(c.moneyText).text, std::to_string(1000 + 3 * c.pay));
  EXPECT_FALSE(w.Shown(c.x3Button));
  EXPECT_EQ(w.game().Rank(), 3 + c.rankGain) << "tripling pays money only";
}

TEST_P(PanelTest, ContinueReloadsTheSceneOneSecondLaterHoweverOftenItIsTapped) {
  EndRound();
  ASSERT_EQ(w.loads, 1);
  // Taps and checks are timed from here because the two panels appear at different moments.
  const double firstTap = w.world.time().timeSinceLevelLoad();
  ASSERT_TRUE(w.Click(Path("continueBtn")));
  w.RunUntil(firstTap + 0.3);
  ASSERT_TRUE(w.Click(Path("continueBtn")));
  w.RunUntil(firstTap + 0.6);
  ASSERT_TRUE(w.Click(Path("continueBtn")));
  EXPECT_EQ(w.Played("click"), 3) << "each tap plays the sound again";
  // The taps fell at 0, 0.3 and 0.6 s. Bracketing the load between 0.95 and 1.02 s shows that the
  // first tap sets the time and later ones do not push it back.
  w.RunUntil(firstTap + 0.95);
  EXPECT_EQ(w.loads, 1) << "0.95 s after the first tap";
  w.RunUntil(firstTap + 1.02);
  EXPECT_EQ(w.loads, 2);
  // Long enough to pass 1.3 and 1.6 s, when the second and third taps would have caused loads of
  // their own.
  w.Run(2.0);
  EXPECT_EQ(w.loads, 2) << "the later scheduled reloads ended with the scene";
  EXPECT_FALSE(w.Shown("Win/panel"));
  EXPECT_FALSE(w.Shown("Loose/panel"));
  EXPECT_TRUE(w.Shown("startButton"));
}

TEST_P(PanelTest, TheTriplingButtonClicksAndAsksForAVideoWithoutPaying) {
  const PanelCase& c = GetParam();
  EndRound();
  ASSERT_TRUE(w.Click(c.x3Button));
  EXPECT_EQ(w.Played("click"), 1);
  EXPECT_EQ(w.game().Money(), 1000 + c.pay) << "the pay comes only with the reward event";
}

// The tripling button offers a video: it draws the eye while its panel is up and rests once hidden.
TEST_P(PanelTest, TheTriplingButtonWigglesWhileShownAndRestsOnceHidden) {
  const PanelCase& c = GetParam();
  GameObject* button = w.Find(c.x3Button);
  EXPECT_EQ(button, nullptr) << "hidden until the round ends";
  EndRound();
  button = w.Find(c.x3Button);
  ASSERT_NE(button, nullptr);
  // Kept as a pointer, since the path no longer finds the button once it is hidden and the checks
  // at the end still need it.
  auto* wiggle = button->GetComponent<ButtonWiggleAnimation>();
  ASSERT_NE(wiggle, nullptr);
  EXPECT_TRUE(wiggle->animationStarted);
  // Start values outside the expected range, so the first sample replaces both. The loop then
  // samples 240 frames, 4 s, enough to see the pop-in and the wiggle.
  float least = 2.0f, most = 0.0f;
  for (int i = 0; i < 240; ++i) {
    w.Run(1.0 / 60.0);
    least = std::min(least, button->transform().localScale().x);
    most = std::max(most, button->transform().localScale().x);
  }
  EXPECT_LT(least, 0.5f) << "it pops in from nothing";
  EXPECT_GT(most, 1.02f) << "and wiggles";
  EXPECT_TRUE(w.Shown(c.x3Button + std::string("/shining")));

  w.Raise(c.tripled);  // the video was watched: the button goes
  EXPECT_FALSE(wiggle->animationStarted);
  EXPECT_EQ(button->transform().localScale(), Vec3(1.0f));
  // The object's own flag is checked, because under a hidden button Shown would be false either
  // way.
  EXPECT_FALSE(wiggle->shining->gameObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelTest, ::testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelsOnePerRound, ADeathShowsOnlyTheLosePanel) {
  ScreensWorld w;
  w.RunUntil(1.0);
  w.Raise(EventKind::ON_DIED);
  // Runs past the lose panel's 1 s delay.
  w.Run(1.1);
  EXPECT_TRUE(w.Shown("Loose/panel"));
  EXPECT_FALSE(w.Shown("Win/panel"));
}

}  // namespace
}  // namespace crumble
