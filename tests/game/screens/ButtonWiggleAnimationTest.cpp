#include <gtest/gtest.h>

#include <vector>

#include "game/screens/ButtonWiggleAnimation.h"
#include "platform/engine/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Frame index of a moment in seconds after the start (frames are 1/60 s).
constexpr int At(double seconds) {
  return static_cast<int>(seconds * 60.0 + 0.5);
}

struct Sample {
  float scale;
  float shineX;
  bool shineVisible;
};

// A button with a shine under it, in a world with tweens, and what it looked like after every frame.
struct WiggleTest : ::testing::Test {
  WiggleTest() {
    Tweens::Install(world);
    parent = &world.CreateObject("panel");
    button = &world.CreateObject("x3Button", &parent->transform());
    GameObject& shine = world.CreateObject("shining", &button->transform());
    shineRect = &shine.AddComponent<RectTransform>();
    shineRect->anchoredPosition = {0.0f, 12.0f};
    shine.SetActive(false);
    anim = &button->AddComponent<ButtonWiggleAnimation>();
    anim->shining = HandleOf(*shineRect);
    world.Frame(kFrame);  // Start has run; the animation has not
    samples.clear();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world.Frame(kFrame);
      samples.push_back(Now());
    }
  }
  [[nodiscard]] Sample Now() const {
    return {button->transform().localScale().x, shineRect->anchoredPosition.x,
            shineRect->gameObject().activeSelf()};
  }
  // Sample indices at which the scale starts rising after a plateau or a fall: a wiggle begins.
  // (A wiggle may start from a scale a hair above 1, where the previous one is still settling.)
  [[nodiscard]] std::vector<int> WiggleStarts() const {
    std::vector<int> out;
    for (std::size_t i = 2; i < samples.size(); ++i)
      if (samples[i].scale > samples[i - 1].scale && samples[i - 1].scale <= samples[i - 2].scale)
        out.push_back(static_cast<int>(i));
    return out;
  }
  // Sample indices at which the shine is put back to its start: a sweep begins.
  [[nodiscard]] std::vector<int> SweepStarts() const {
    std::vector<int> out;
    for (std::size_t i = 1; i < samples.size(); ++i)
      if (samples[i].shineX == anim->shiningMinPosX && samples[i - 1].shineX != anim->shiningMinPosX)
        out.push_back(static_cast<int>(i));
    return out;
  }

  World world;
  World::Scope current_{world};  // the tests call the game between frames too
  GameObject* parent = nullptr;
  GameObject* button = nullptr;
  RectTransform* shineRect = nullptr;
  ButtonWiggleAnimation* anim = nullptr;
  std::vector<Sample>
      samples;  // samples[i] is the end of frame i after the start (samples[0]: the start call)
};

TEST_F(WiggleTest, PopsInFromNothingWhileTheShineSweeps) {
  anim->StartAnimation();
  samples.push_back(Now());
  EXPECT_TRUE(anim->animationStarted);
  EXPECT_EQ(samples[0].scale, 0.0f) << "scale 0 at once";
  EXPECT_TRUE(samples[0].shineVisible);
  Frames(At(2.0));
  EXPECT_GT(samples[At(0.4)].scale, 0.5f);
  EXPECT_LT(samples[At(0.4)].scale, 1.05f);
  EXPECT_FLOAT_EQ(samples[At(0.75)].scale, 1.05f);
  EXPECT_FLOAT_EQ(samples[At(1.0)].scale, 1.0f);
  EXPECT_EQ(samples[At(0.75)].shineX, -260.0f);
  EXPECT_EQ(samples[At(1.5)].shineX, 260.0f);
  EXPECT_EQ(shineRect->anchoredPosition.y, 12.0f) << "the sweep moves x only";
  EXPECT_GT(samples[At(1.0)].shineX, -260.0f);
  EXPECT_LT(samples[At(1.0)].shineX, 260.0f);
}

class WiggleTimeline : public WiggleTest, public ::testing::WithParamInterface<float> {};

TEST_P(WiggleTimeline, EachCycleLastsTheLoopDelayPlusTwoAndAHalfSeconds) {
  const float d = GetParam();
  anim->loopDelay = d;
  anim->StartAnimation();
  samples.push_back(Now());
  Frames(At(3 * (d + 2.5) + 3));
  // A tween made in a frame first moves in the next one: each start shows one frame later.
  std::vector<int> wiggles, sweeps = {At(0.75)};
  for (int k = 0; k < 3; ++k) {
    const double cycle = 0.75 + k * (d + 2.5);
    wiggles.push_back(At(cycle + d + 1.5) + 1);
    wiggles.push_back(At(cycle + d + 2.0) + 1);
    sweeps.push_back(At(cycle + d + 2.5));
  }
  std::vector<int> seen = WiggleStarts();
  seen.resize(std::min<std::size_t>(seen.size(), 6));
  EXPECT_EQ(seen, wiggles);
  std::vector<int> seenSweeps = SweepStarts();
  seenSweeps.resize(std::min<std::size_t>(seenSweeps.size(), 4));
  EXPECT_EQ(seenSweeps, sweeps);
}

INSTANTIATE_TEST_SUITE_P(LoopDelays, WiggleTimeline, ::testing::Values(0.0f, 2.0f), ValueNamed("Seconds"));

TEST_F(WiggleTest, StopResetsAtOnceAndTheLoopEndsAfterItsCurrentCycle) {
  anim->StartAnimation();
  Frames(At(2.4));  // inside the first wiggle of the first cycle
  ASSERT_GT(Now().scale, 1.0f);
  anim->StopAnimation();
  EXPECT_FALSE(anim->animationStarted);
  EXPECT_EQ(Now().scale, 1.0f);
  EXPECT_FALSE(Now().shineVisible);
  samples.clear();
  samples.push_back(Now());
  Frames(At(10));
  EXPECT_EQ(WiggleStarts(), std::vector<int>{At(2.75 - 2.4) + 1})
      << "the second wiggle still follows, then nothing";
  EXPECT_EQ(SweepStarts().size(), 1u) << "one hidden sweep";
  for (const Sample& s : samples) EXPECT_FALSE(s.shineVisible);
  EXPECT_EQ(Now().scale, 1.0f);
}

TEST_F(WiggleTest, AnInactiveParentStartsNothing) {
  parent->SetActive(false);
  anim->StartAnimation();
  EXPECT_FALSE(anim->animationStarted);
  EXPECT_EQ(Tweens::Of(world).runningCount(), 0u);
  parent->SetActive(true);
  Frames(At(5));
  EXPECT_FALSE(anim->animationStarted);
  for (const Sample& s : samples) {
    EXPECT_EQ(s.scale, 1.0f);
    EXPECT_FALSE(s.shineVisible);
  }
}

TEST_F(WiggleTest, WithoutWiggingOnlyTheShineMoves) {
  anim->isWigging = false;
  anim->StartAnimation();
  samples.push_back(Now());
  Frames(At(8));
  for (const Sample& s : samples) EXPECT_EQ(s.scale, 1.0f);
  EXPECT_EQ(SweepStarts(), (std::vector<int>{At(0.75), At(3.25), At(5.75)}));
}

TEST_F(WiggleTest, AFrozenGameHoldsTheWaitsWhileStartedTweensFinish) {
  anim->StartAnimation();
  world.SetTimeScale(0);
  samples.push_back(Now());
  Frames(At(5));
  EXPECT_EQ(Now().scale, 1.0f) << "the pop-in ran out in real time";
  EXPECT_TRUE(SweepStarts().empty()) << "the wait before the first sweep is in game time";
}

TEST(WigglePlayOnStart, StartsBeforeTheFirstFrameOnlyWhenSet) {
  for (const bool play : {false, true}) {
    World world;
    Tweens::Install(world);
    GameObject& button = world.CreateObject("button");
    auto& anim = button.AddComponent<ButtonWiggleAnimation>();
    anim.playOnStart = play;
    world.Frame(kFrame);
    EXPECT_EQ(anim.animationStarted, play);
    EXPECT_EQ(button.transform().localScale().x == 1.0f, !play);
  }
}

}  // namespace
}  // namespace crumble
