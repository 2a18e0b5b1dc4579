/*
 * Tests the two panels that end a round, win and lose, with one set of tests run once per row of
 * `kPanels`. A test starts from 1000 money and rank 3, ends the round with the row's event, waits
 * out the panel's delay, then checks the pay, the labels, the tripling button, the reload and the
 * layout. The pay arrives with the panel and the tripled part only with a separate reward event,
 * so the order is always end, delay, then reward. The place text of the lose panel is tested
 * without a world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/screens/ButtonWiggleAnimation.h"
#include "game/screens/Loose.h"
#include "game/screens/ScreensWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"

namespace crumble {
namespace {

// A pay as the panels show it, "+200". Appended rather than "+" + text: GCC 12 warns falsely
// (-Wrestrict) on a literal put before a temporary string.
std::string Plus(int pay) {
  // The sign is fixed, so the pay must not be negative.
  return std::string("+").append(std::to_string(pay));
}

using testing::ScreensWorld;

// The two end panels share a shape; a case says what differs.
struct PanelCase {
  const char* name;
  EventKind end;           // what ends the round
  // Each panel has its own event, so a reward goes to the panel whose video was watched.
  EventKind tripled;       // the reward event of a watched tripling video
  const char* panel;       // the component's object
  const char* moneyText;   // path of its money label
  // This and the two label paths are complete, whereas Path() below takes only the last part.
  const char* x3Button;    // path of its tripling button
  const char* earnedText;  // path of the label with what the round paid
  // With 0 the panel must be up as soon as the end event returns, and the checks for "not yet" are
  // skipped.
  double showDelay;        // seconds from the end to the panel
  int pay;
  int rankGain;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
  *os << c.name;
}

// The object names differ between the panels, such as "moneyText" and "moneyTxt", which is why
// each row spells out its paths. "panel" and "continueBtn" are the same in both and go through
// Path().
const PanelCase kPanels[] = {
    {"Win", EventKind::ON_WIN, EventKind::REWARD_TRIPLED, "Win", "Win/moneyText", "Win/x3RewardButton",
     "Win/earnedTxt", 0.0, 100, 1},
    {"Loose", EventKind::ON_DIED, EventKind::REWARD_TRIPLED_ON_LOOSE, "Loose", "Loose/moneyTxt",
     "Loose/x3RewardBtn", "Loose/earnedTxt", 1.0, 50, 0},
};

class PanelTest : public ::testing::TestWithParam<PanelCase> {
 protected:
  PanelTest() : w(StartingMoney()) {}
  // Static, because it runs while `w` is still being constructed. The values are not zero, so that
  // a pay added to the total can be told from one that overwrites it.
  static MemoryPrefsStore StartingMoney() {
    MemoryPrefsStore store;
    store.SetInt("Money", 1000);
    store.SetInt("Rank", 3);
    return store;
  }
  // Ends the round at 1 s and waits for the panel.
  void EndRound() {
    // The menu gets a second to finish its start-up refreshes before the round ends.
    w.RunUntil(1.0);
    w.Raise(GetParam().end);
    w.Run(GetParam().showDelay);
  }
  std::string Path(const char* leaf) const { return std::string(GetParam().panel) + "/" + leaf; }
  ScreensWorld w;
};

// This test does not use EndRound(), since it has to stop inside the delay. For the lose panel it
// looks at 0.95 s, where the money is still 1000, and again at 1.01 s, where panel and pay must
// both be there.
TEST_P(PanelTest, PaysAndShowsTheTotalWhenThePanelAppears) {
  const PanelCase& c = GetParam();
  w.RunUntil(1.0);
  w.Raise(c.end);
  if (c.showDelay > 0) {
    EXPECT_FALSE(w.Shown(Path("panel")));
    w.Run(c.showDelay - 0.05);
    EXPECT_FALSE(w.Shown(Path("panel"))) << "not before its delay";
    EXPECT_EQ(w.game().Money(), 1000);
    w.Run(0.06);
  }
  EXPECT_TRUE(w.Shown(Path("panel")));
  EXPECT_TRUE(w.Shown(c.x3Button));
  EXPECT_EQ(w.game().Money(), 1000 + c.pay);
  // The store is checked as well as the game, so the pay has to be saved at once and not at the
  // next reload.
  EXPECT_EQ(w.prefs.GetInt("Money"), 1000 + c.pay);
  EXPECT_EQ(w.Get<Text>(c.moneyText).text, std::to_string(1000 + c.pay));
  EXPECT_EQ(w.Get<Text>(c.earnedText).text, Plus(c.pay)) << "what this round paid";
  // The label gives the extra, not the new total: "+200" for a win that paid 100, "+100" for a
  // loss that paid 50.
  EXPECT_EQ(w.Get<Text>(std::string(c.x3Button) + "/label").text, Plus(2 * c.pay))
      << "the tripling button says what the video adds";
  EXPECT_EQ(w.game().Rank(), 3 + c.rankGain);
}

// The single pay is already in the total, so the event adds two more. A win goes 1000, 1100, 1300
// and a loss 1000, 1050, 1150, while the earned label shows the whole sum, "+300" or "+150".
TEST_P(PanelTest, AWatchedTriplingAddsTwiceThePayAndHidesItsButton) {
  const PanelCase& c = GetParam();
  EndRound();
  w.Raise(c.tripled);
  EXPECT_EQ(w.game().Money(), 1000 + 3 * c.pay);
  EXPECT_EQ(w.Get<Text>(c.moneyText).text, std::to_string(1000 + 3 * c.pay));
  EXPECT_EQ(w.Get<Text>(c.earnedText).text, Plus(3 * c.pay));
  EXPECT_FALSE(w.Shown(c.x3Button));
  EXPECT_EQ(w.game().Rank(), 3 + c.rankGain) << "tripling pays money only";
}

TEST_P(PanelTest, ContinueReloadsTheSceneOneSecondLaterHoweverOftenItIsTapped) {
  EndRound();
  ASSERT_EQ(w.loads, 1);
  // Every later moment is measured from this tap. The taps come at 0, 0.3 and 0.6 s, and the
  // reload must fall between 0.95 and 1.02 s. If a tap restarted the wait, the reload would come
  // only at 1.6 s.
  const double firstTap = w.world.time().timeSinceLevelLoad();
  ASSERT_TRUE(w.Click(Path("continueBtn")));
  w.RunUntil(firstTap + 0.3);
  ASSERT_TRUE(w.Click(Path("continueBtn")));
  w.RunUntil(firstTap + 0.6);
  ASSERT_TRUE(w.Click(Path("continueBtn")));
  EXPECT_EQ(w.Played("click"), 3) << "each tap plays the sound again";
  w.RunUntil(firstTap + 0.95);
  EXPECT_EQ(w.loads, 1) << "0.95 s after the first tap";
  w.RunUntil(firstTap + 1.02);
  EXPECT_EQ(w.loads, 2);
  // Long enough for reloads scheduled by the second and third taps, due at 1.3 and 1.6 s, to show
  // up if they had outlived the scene.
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
  // Find() gives null for a hidden object, so the button has to be looked up again once the panel
  // is shown.
  GameObject* button = w.Find(c.x3Button);
  EXPECT_EQ(button, nullptr) << "hidden until the round ends";
  EndRound();
  button = w.Find(c.x3Button);
  ASSERT_NE(button, nullptr);
  auto* wiggle = button->GetComponent<ButtonWiggleAnimation>();
  ASSERT_NE(wiggle, nullptr);
  EXPECT_TRUE(wiggle->animationStarted);
  // Both start beyond the values expected of them, so that the first sample replaces them.
  float least = 2.0f, most = 0.0f;
  // 240 frames of 1/60 s make 4 s. The scale is sampled after each one because its extremes are
  // passed between the start and the end.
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
  // The button is hidden but not destroyed, so the pointers still hold. Its scale must be back at
  // 1, or it would keep the size it had in the middle of a wiggle.
  EXPECT_EQ(button->transform().localScale(), Vec3(1.0f));
  EXPECT_FALSE(wiggle->shining->gameObject().activeSelf());
}

// GoogleTest expands the suite when the tests are registered at start-up, so the PanelTest case
// defined below this line runs for both panels too.
INSTANTIATE_TEST_SUITE_P(Panels, PanelTest, ::testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel's card and every button on it lie wholly inside windows of every shape and size.
TEST_P(PanelTest, TheCardAndItsButtonsLieInsideEveryWindow) {
  EndRound();
  const GameObject* panel = FindByPath(w.world, Path("panel")).object();
  ASSERT_TRUE(panel);
  for (const Vec2 screen : {Vec2(540, 960), Vec2(720, 1280), Vec2(1280, 720), Vec2(1920, 1080),
                            Vec2(2560, 1440), Vec2(800, 600), Vec2(1440, 2560)}) {
    int checked = 0;
    // The layout is worked out for the given window size on each pass, so one ended round serves
    // all seven sizes.
    ForEachUiObject(w.world, screen, [&](GameObject& o, const UiPlacement& p) {
      bool onPanel = false;
      // The walk starts at the parent, so the panel object itself does not count, only what lies
      // below it at any depth.
      for (const Transform* t = o.transform().parent(); t && !onPanel; t = t->parent())
        onPanel = &t->gameObject() == panel;
      const bool card = o.name() == "card" || o.name() == "topCard" || o.name() == "bottomCard";
      if (!onPanel || (!o.GetComponent<Button>() && !card)) return;
      ++checked;
      const Rect& r = p.rect;
      // Half a pixel of slack on each side allows for rounding in the layout.
      EXPECT_TRUE(r.position.x >= -0.5f && r.position.y >= -0.5f && r.max().x <= screen.x + 0.5f &&
                  r.max().y <= screen.y + 0.5f)
          << o.name() << " at " << r.position.x << ", " << r.position.y << " size " << r.size.x << "x"
          << r.size.y << " on " << screen.x << "x" << screen.y;
    });
    // Without this count the test would pass with nothing checked if the cards or buttons were
    // renamed.
    EXPECT_GE(checked, 3) << "the cards, CONTINUE and the tripling button";
  }
}

TEST(LosePlace, ReadsAsAnOrdinalOfTheField) {
  struct Case {
    int place, field;
    const char* text;
  };
  // The last digit picks the ending, except that 11, 12 and 13 take "th", also after a hundred: 21
  // gives "21st" and 101 gives "101st", but 111 gives "111th".
  for (const Case& c :
       {Case{1, 21, "1st of 21"}, Case{2, 21, "2nd of 21"}, Case{3, 21, "3rd of 21"},
        Case{4, 21, "4th of 21"}, Case{7, 21, "7th of 21"}, Case{11, 21, "11th of 21"},
        Case{12, 21, "12th of 21"}, Case{13, 21, "13th of 21"}, Case{21, 21, "21st of 21"},
        Case{22, 30, "22nd of 30"}, Case{23, 30, "23rd of 30"}, Case{111, 120, "111th of 120"},
        Case{112, 120, "112th of 120"}, Case{101, 120, "101st of 120"}})
    EXPECT_EQ(Loose::PlaceText(c.place, c.field), c.text);
}

TEST(PanelsOnePerRound, ADeathShowsOnlyTheLosePanel) {
  ScreensWorld w;
  w.RunUntil(1.0);
  w.Raise(EventKind::ON_DIED);
  // Just past the lose panel's delay of 1 s.
  w.Run(1.1);
  EXPECT_TRUE(w.Shown("Loose/panel"));
  EXPECT_FALSE(w.Shown("Win/panel"));
}

}  // namespace
}  // namespace crumble
