/*
 * Plays the start of a round through the real start button and checks which HUD layers, label and
 * pop-ups show at each moment. The fixture presses start, then takes one sample per frame, and the
 * tests assert over that list or go on from the world it leaves behind. Times in a sample count
 * from the press, not from the scene load. The end-of-round tests play the countdown out first and
 * then raise an event on the bus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/ScreensWorld.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {

using testing::ScreensWorld;

constexpr int kBots = 6;
constexpr double kPress = 0.6;  // the menu is ready by then

// One frame of the HUD, seen from the outside.
struct Sample {
  double t;  // seconds since the start button was pressed
  std::string label;
  bool menu, countdown, game, go, joystick;
};

struct HudTest : ::testing::Test {
  // Starts from an empty store with six spawn points, which give the label its final count.
  HudTest() : w({}, kBots) {}
  // Presses start, then records every frame until `until` seconds after the press.
  std::vector<Sample> PlayCountdown(double until) {
    w.RunUntil(kPress);
    EXPECT_TRUE(w.Click("startButton"));
    // The first sample is taken before a frame runs, so it shows what the click itself did.
    std::vector<Sample> samples{Snap()};
    // The loop tests the time before running a frame, so the last sample lies at or just past
    // `until`.
    while (w.world.time().timeSinceLevelLoad() < kPress + until) {
      w.world.Frame(testing::kFrame);
      samples.push_back(Snap());
    }
    return samples;
  }
  // The label is read through the HUD's own handle rather than by path, because the panel that
  // holds it is hidden during the countdown.
  Sample Snap() {
    return {w.world.time().timeSinceLevelLoad() - kPress,
            w.screens.hud->botsCountText->text,
            w.Shown("menuPanel"),
            w.Shown("countDawnPanel"),
            w.Shown("gamePanel"),
            w.Shown("go"),
            w.Shown("joystick")};
  }
  ScreensWorld w;
};

TEST_F(HudTest, TheLabelCountsUpOneBotAtATimeDuringTheCountdown) {
  const std::vector<Sample> samples = PlayCountdown(1.0);
  std::vector<std::string> shown;
  // Runs of equal labels collapse to one entry, so the list holds the changes and not the frames.
  for (const Sample& s : samples)
    if (shown.empty() || shown.back() != s.label) shown.push_back(s.label);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}))
      << "the first bot is counted inside the press, then one more every 0.1 s";
  EXPECT_EQ(samples.front().label, "1");
  EXPECT_EQ(w.Played("countdown"), 1);
}

TEST_F(HudTest, LayersFollowTheCountdownAndGoOverlapsThePlayLayer) {
  const std::vector<Sample> samples = PlayCountdown(4.3);
  const Sample& atPress = samples.front();
  EXPECT_FALSE(atPress.menu);
  EXPECT_TRUE(atPress.countdown);
  EXPECT_TRUE(atPress.joystick);
  EXPECT_FALSE(atPress.game);
  bool overlapSeen = false;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.t);
    // The limits stop 0.05 s short of 3 s and 4 s on the safe side of a frame's rounding, or run
    // just past them: go may appear from 3.05 s on, play from 3.95 s on.
    if (s.t < 3.05) {
      EXPECT_FALSE(s.go);
    }
    if (s.t < 3.95) {
      EXPECT_FALSE(s.game);
    }
    // The margins keep a frame that lands on 4.0 or 4.1 out of the window, where rounding would
    // decide the result.
    if (s.t > 4.0 + 1e-6 && s.t < 4.1 - 1e-6) {
      EXPECT_TRUE(s.game);
      EXPECT_TRUE(s.go);
      EXPECT_FALSE(s.countdown) << "play hides the countdown layer, go and all";
      overlapSeen = true;
    }
  }
  // Without this the overlap checks would pass unnoticed if no frame fell inside the window.
  EXPECT_TRUE(overlapSeen);
  const Sample& end = samples.back();
  EXPECT_TRUE(end.game);
  EXPECT_FALSE(end.go);
  EXPECT_FALSE(w.Find("startHexa")) << "hidden when play begins";
  EXPECT_EQ(end.label, std::to_string(kBots));
}

TEST_F(HudTest, EachPopUpHasGrownToTwiceItsSizeWhenTheNextReplacesIt) {
  PlayCountdown(4.3);
  // Hidden objects are not found by path; the HUD keeps them.
  std::vector<Handle<GameObject>> popUps = w.screens.hud->countdown;
  popUps.push_back(w.screens.hud->go);
  for (const Handle<GameObject>& popUp : popUps) {
    // The handle must still refer to an object, as the next lines go through it.
    ASSERT_TRUE(popUp);
    EXPECT_FALSE(popUp->activeSelf()) << popUp->name();
    EXPECT_NEAR(popUp->transform().localScale().x, 2.0f, 1e-4f) << popUp->name();
  }
}

struct EndCase {
  const char* name;
  EventKind event;
  bool gameLayerStays;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

// Joins the HUD fixture to a parameter, so the cases can reuse PlayCountdown and Snap's world.
class HudEndTest : public HudTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(HudEndTest, TheRoundsEndHidesTheJoystickAndOnlyADeathTheLayer) {
  PlayCountdown(4.3);
  // No frame runs after the raise, so the checks see what the listeners did inside it.
  w.Raise(GetParam().event);
  EXPECT_FALSE(w.Shown("joystick")) << "at once, in the raise";
  EXPECT_EQ(w.Shown("gamePanel"), GetParam().gameLayerStays);
  EXPECT_EQ(w.Shown("gamePanel/botsCountText"), GetParam().gameLayerStays);
}

INSTANTIATE_TEST_SUITE_P(Ends, HudEndTest,
                         ::testing::Values(EndCase{"PlayerDied", EventKind::ON_DIED, false},
                                           EndCase{"Won", EventKind::ON_WIN, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The event is raised by hand and no bot is removed, so the label must go from 6 to 5 on the event
// alone.
TEST_F(HudTest, ABotDeathRefreshesTheLabelWithTheCountAfterIt) {
  PlayCountdown(4.3);
  w.Raise(EventKind::ON_BOT_DIED);
  EXPECT_EQ(w.Get<Text>("gamePanel/botsCountText").text, std::to_string(kBots - 1));
}

}  // namespace
}  // namespace crumble
