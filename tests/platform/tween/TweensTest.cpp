/*
 * Pins down how tweens behave over frames of a World: when they move, where they end, and when
 * their callbacks run. Tweens::Install ties the service to a world, a call such as Scale reads the
 * start value and returns an id, and world.Frame then advances the running tweens in creation
 * order. A tween that reaches its duration sets its end value, runs its callback and is gone; one
 * that is killed or loses its target goes without the callback. The expected numbers are counted
 * in frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace crumble {
namespace {

using Journal = std::vector<std::string>;
// Durations in the tests are multiples of this, so an end can be given as a frame count: 0.25 s is
// 15 frames, 0.5 s is 30.
constexpr double kFrame = 1.0 / 60.0;

// One world with the service installed and one object to animate. Callbacks write to the journal,
// whose order and length show which ran and how often.
class TweensTest : public ::testing::Test {
 protected:
  TweensTest() : tweens(Tweens::Install(world)), object(world.CreateObject("button")) {}
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(kFrame);
  }
  // The text is copied into the callback, since the argument is gone by the time a tween
  // completes.
  std::function<void()> Note(std::string what) {
    return [this, what] { journal.push_back(what); };
  }
  // Must stay declared before tweens and object: members are initialised in this order, and both
  // are made from the world.
  World world;
  Tweens& tweens;
  GameObject& object;
  Journal journal;
};

// ---- every property lands exactly on its end value, whatever the easing

struct PropertyCase {
  // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  Ease ease;
  // Starts a tween of 0.35 s on `o`, which carries a Camera, an Image and a RectTransform.
  TweenId (*start)(Tweens&, GameObject&, Ease);
  // Tells whether the property holds its end value; it must be false one frame before the end as
  // well as true at the end.
  bool (*atEnd)(GameObject&);
};

// Found by GoogleTest through the argument's type; without it a failure would print the struct as
// raw bytes.
void PrintTo(const PropertyCase& c, std::ostream* os) {
  *os << c.name;
}

class TweenEndValueTest : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(TweenEndValueTest, EndsExactlyOnTheEndValue) {
  const PropertyCase& c = GetParam();
  World world;
  Tweens& tweens = Tweens::Install(world);
  GameObject& parent = world.CreateObject("parent");
  // An offset and scaled parent makes world and local position differ, so a world move that forgot
  // the conversion would end in the wrong place.
  parent.transform().SetLocalPosition({1.1f, 2.3f, -0.7f});
  parent.transform().SetLocalScale(Vec3(1.3f));
  GameObject& o = world.CreateObject("o", &parent.transform());
  o.AddComponent<Camera>();
  o.AddComponent<Image>().color = {0.2f, 0.4f, 0.6f, 0.9f};
  o.AddComponent<RectTransform>().anchoredPosition = {-260.0f, 17.0f};
  const TweenId id = c.start(tweens, o, c.ease);
  // 20 frames are 0.333 s, just short of the 0.35 s. The next single frame must finish the tween,
  // so ending early and ending late are both caught.
  for (int i = 0; i < 20; ++i) world.Frame(kFrame);
  EXPECT_TRUE(tweens.IsRunning(id)) << "0.35 s is 21 frames";
  EXPECT_FALSE(c.atEnd(o));
  world.Frame(kFrame);
  EXPECT_FALSE(tweens.IsRunning(id));
  EXPECT_TRUE(c.atEnd(o));
}

INSTANTIATE_TEST_SUITE_P(
    Properties, TweenEndValueTest,
    ::testing::Values(
        PropertyCase{"FieldOfView", Ease::OutQuad,
                     [](Tweens& t, GameObject& o, Ease e) {
                       return t.FieldOfView(*o.GetComponent<Camera>(), 43.7f, 0.35f, {.ease = e});
                     },
                     [](GameObject& o) { return o.GetComponent<Camera>()->fieldOfView == 43.7f; }},
        PropertyCase{"WorldPosition", Ease::OutBack,
                     [](Tweens& t, GameObject& o, Ease e) {
                       return t.Move(o.transform(), {3.3f, -1.7f, 9.1f}, 0.35f, {.ease = e});
                     },
                     [](GameObject& o) {
                       // The one case with a tolerance: a world position goes through the parent's
                       // transform and back, which rounds. The other properties are written
                       // directly and must match exactly.
                       return glm::all(glm::lessThan(
                           glm::abs(o.transform().position() - Vec3(3.3f, -1.7f, 9.1f)), Vec3(1e-5f)));
                     }},
        PropertyCase{
            "LocalPositionY", Ease::InOutQuad,
            [](Tweens& t, GameObject& o, Ease e) {
              // Set before the tween starts, because the start value is read at creation. The x
              // and z given here must come through untouched.
              o.transform().SetLocalPosition({5.0f, 0.1f, -2.0f});
              return t.LocalMove(o.transform(), Axis::Y, -66.6f, 0.35f, {.ease = e});
            },
            [](GameObject& o) { return o.transform().localPosition() == Vec3(5.0f, -66.6f, -2.0f); }},
        PropertyCase{"UniformScale", Ease::OutBack,
                     [](Tweens& t, GameObject& o, Ease e) {
                       // Three different starting scales have to meet at one value, although
                       // OutBack runs past the end on the way there.
                       o.transform().SetLocalScale({0.2f, 0.5f, 0.9f});
                       return t.Scale(o.transform(), 1.05f, 0.35f, {.ease = e});
                     },
                     [](GameObject& o) { return o.transform().localScale() == Vec3(1.05f); }},
        PropertyCase{
            "ImageOpacity", Ease::Linear,
            [](Tweens& t, GameObject& o, Ease e) {
              // Fading works on the alpha alone, so the check compares the whole colour to catch a
              // change to the other channels.
              return t.Fade(*o.GetComponent<Image>(), 0.0f, 0.35f, {.ease = e});
            },
            [](GameObject& o) { return o.GetComponent<Image>()->color == Vec4(0.2f, 0.4f, 0.6f, 0.0f); }},
        PropertyCase{
            "AnchoredPosition", Ease::OutQuad,
            [](Tweens& t, GameObject& o, Ease e) {
              return t.AnchorPos(*o.GetComponent<RectTransform>(), {12.5f, -3.3f}, 0.35f, {.ease = e});
            },
            [](GameObject& o) {
              return o.GetComponent<RectTransform>()->anchoredPosition == Vec2(12.5f, -3.3f);
            }},
        PropertyCase{"AnchoredX", Ease::OutQuad,
                     [](Tweens& t, GameObject& o, Ease e) {
                       return t.AnchorPos(*o.GetComponent<RectTransform>(), Axis::X, 260.0f, 0.35f,
                                          {.ease = e});
                     },
                     [](GameObject& o) {
                       // Starts from (-260, 17); only x may move, so y must still read 17.
                       return o.GetComponent<RectTransform>()->anchoredPosition == Vec2(260.0f, 17.0f);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- timing

TEST_F(TweensTest, ZeroDurationAppliesAndCompletesInsideTheCall) {
  object.transform().SetLocalScale(Vec3(0.5f));
  // Starts at a value the tween cannot produce, so a callback that did not run is not mistaken for
  // one that saw 0.
  float scaleSeenByCallback = -1;
  // The callback runs before Scale returns, so code inside it cannot yet rely on the id.
  const TweenId id = tweens.Scale(object.transform(), 0.0f, 0.0f, {.onComplete = [&] {
                                    scaleSeenByCallback = object.transform().localScale().x;
                                    journal.push_back("done");
                                  }});
  EXPECT_EQ(journal, Journal{"done"});
  EXPECT_EQ(scaleSeenByCallback, 0.0f) << "the end value is set before the callback";
  EXPECT_FALSE(tweens.IsRunning(id));
  // A finished tween's id is simply no longer known: Kill answers false and does nothing.
  EXPECT_FALSE(tweens.Kill(id));
  Run(3);
  EXPECT_EQ(journal, Journal{"done"}) << "once";
}

// One clock under one time scale, with the number of frames a tween of 0.5 s then needs.
struct ClockCase {
  const char* name;
  TweenClock clock;
  float timeScale;
  int framesToEnd;  // -1: held
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.name;
}

class TweenClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TweenClockTest, EndsWhenItsClockHasRunTheDuration) {
  const ClockCase& c = GetParam();
  World world;
  Tweens& tweens = Tweens::Install(world);
  world.SetTimeScale(c.timeScale);
  GameObject& o = world.CreateObject("o");
  int completed = 0;
  tweens.Scale(o.transform(), 2.0f, 0.5f, {.clock = c.clock, .onComplete = [&] { ++completed; }});
  int frames = 0;
  // The cap ends the loop for a held tween; the slowest case that does finish needs 60 frames.
  while (completed == 0 && frames < 200) {
    world.Frame(kFrame);
    ++frames;
  }
  if (c.framesToEnd < 0) {
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(o.transform().localScale(), Vec3(1.0f)) << "a held tween has not moved";
  } else {
    EXPECT_EQ(frames, c.framesToEnd);
  }
}

// At half speed a frame adds only 1/120 s to the game clock, so 0.5 s takes 60 frames, and at
// scale 0 it adds nothing. The real clock ignores the scale and needs 30 in both of its cases.
INSTANTIATE_TEST_SUITE_P(Clocks, TweenClockTest,
                         ::testing::Values(ClockCase{"Game", TweenClock::Game, 1.0f, 30},
                                           ClockCase{"GameAtHalfSpeed", TweenClock::Game, 0.5f, 60},
                                           ClockCase{"GameFrozenHolds", TweenClock::Game, 0.0f, -1},
                                           ClockCase{"RealRunsWhileFrozen", TweenClock::Real, 0.0f, 30},
                                           ClockCase{"RealIgnoresSlowMotion", TweenClock::Real, 0.25f, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweensTest, TweenStartedDuringAFrameFirstMovesOnTheNext) {
  // Starts its tween from inside Update, in the middle of a frame, as game components do; the flag
  // keeps later frames from starting another.
  struct Starter : Component {
    void Update() override {
      if (started) return;
      started = true;
      // Two frames long and linear, so x reads 0, 0.5 and 1 after the first, second and third
      // frame. A tween started between frames, as in the other tests, moves on the very next one
      // instead.
      Tweens::Of(world()).LocalMove(transform(), Axis::X, 1.0f, 2 * 1.0f / 60.0f, {.ease = Ease::Linear});
    }
    bool started = false;
  };
  object.AddComponent<Starter>();
  Run(1);
  EXPECT_EQ(object.transform().localPosition().x, 0.0f) << "no time has passed on its clock by step 5";
  Run(1);
  EXPECT_NEAR(object.transform().localPosition().x, 0.5f, 1e-5f);
  Run(1);
  EXPECT_EQ(object.transform().localPosition().x, 1.0f);
}

// ---- easing

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndPassTheirMidpoint) {
  // OutBack is already above 1 halfway, so code that uses these curves must not assume a result
  // between 0 and 1.
  const std::pair<Ease, float> midpoints[] = {{Ease::Linear, 0.5f},
                                              {Ease::InQuad, 0.25f},
                                              {Ease::OutQuad, 0.75f},
                                              {Ease::InOutQuad, 0.5f},
                                              {Ease::OutBack, 1.0876975f}};
  for (const auto& [ease, mid] : midpoints) {
    const int e = static_cast<int>(ease);
    EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f) << e;
    // The curve itself may miss 1 by a rounding error; landing exactly on the end value is
    // required of the tweens and tested above.
    EXPECT_NEAR(Evaluate(ease, 1.0f), 1.0f, 1e-6f) << e;
    EXPECT_NEAR(Evaluate(ease, 0.5f), mid, 1e-6f) << e;
  }
  // The two halves mirror each other: 2 * 0.25² = 0.125 and 1 - 2 * 0.25² = 0.875.
  EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.75f), 0.875f, 1e-6f);
}

TEST_F(TweensTest, DefaultEaseIsOutQuadAndTheMidpointValueFollowsIt) {
  Image& image = object.AddComponent<Image>();
  // No options given, so this one runs on the default curve.
  tweens.Fade(image, 0.0f, 1.0f);
  object.transform().SetLocalPosition({0, 10, 0});
  tweens.LocalMove(object.transform(), Axis::Y, 20.0f, 1.0f, {.ease = Ease::OutBack});
  Run(30);
  EXPECT_NEAR(image.alpha(), 0.25f, 1e-5f) << "1 - OutQuad(0.5)";
  // Halfway through, y is about 20.88, beyond its target of 20: the overshoot must reach the
  // property unclamped.
  EXPECT_NEAR(object.transform().localPosition().y, 10.0f + 10.0f * 1.0876975f, 1e-4f);
}

TEST_F(TweensTest, StartValueIsReadWhenTheTweenIsCreated) {
  Image& image = object.AddComponent<Image>();
  tweens.Fade(image, 0.0f, 1.0f, {.ease = Ease::Linear});
  // Halfway from 1 the alpha is 0.5; had the tween picked up this 0.2 it would be 0.1. The value
  // set here is simply overwritten on the next frame.
  image.SetAlpha(0.2f);  // too late: the tween runs from 1
  Run(30);
  EXPECT_NEAR(image.alpha(), 0.5f, 1e-5f);
}

// ---- completion

TEST_F(TweensTest, CallbacksRunOnceInCreationOrderAfterTheirEndValue) {
  GameObject& other = world.CreateObject("other");
  // Ends on frame 15 together with b, while c, created last, ends on frame 6. The order of ends
  // counts first, and creation order decides between a and b.
  tweens.Scale(other.transform(), 3.0f, 0.25f, {.onComplete = Note("a")});
  tweens.Scale(
      object.transform(), 2.0f, 0.25f, {.onComplete = [&] {
        journal.push_back("b saw " + std::to_string(static_cast<int>(object.transform().localScale().x)));
      }});
  tweens.Scale(other.transform(), 5.0f, 0.1f, {.onComplete = Note("c")});
  Run(60);
  EXPECT_EQ(journal, (Journal{"c", "a", "b saw 2"}));
  EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(TweensTest, CallbackMayChainKillAndStartTweens) {
  // The button attention pattern: grow, then settle back when done.
  Transform& t = object.transform();
  // Declared ahead of its tween so that the callback can capture it by reference; by the time the
  // callback runs, it holds the real id.
  TweenId doomed{};
  tweens.Scale(t, 1.05f, 0.25f, {.clock = TweenClock::Real, .onComplete = [&] {
                                   journal.push_back("grown");
                                   // Both tweens are due on this frame, but "grown" was created
                                   // first, so its callback runs before the other is advanced and
                                   // Kill still finds it running.
                                   EXPECT_TRUE(tweens.Kill(doomed));
                                   tweens.Scale(t, 1.0f, 0.25f,
                                                {.clock = TweenClock::Real, .onComplete = Note("settled")});
                                 }});
  doomed =
      tweens.LocalMove(t, Axis::X, 5.0f, 0.25f, {.onComplete = Note("doomed")});  // same frame as "grown"
  Run(15);
  EXPECT_EQ(journal, Journal{"grown"});
  EXPECT_EQ(t.localScale(), Vec3(1.05f));
  // The position is that of frame 14 of 15: the killed tween gets neither its last step nor its
  // end value.
  EXPECT_EQ(t.localPosition().x, 5.0f * Evaluate(Ease::OutQuad, 14.0f / 15.0f)) << "killed where it was";
  // The follow-up tween was started during frame 15 and first moves on frame 16, so its 15 frames
  // end on frame 30.
  Run(15);
  EXPECT_EQ(journal, (Journal{"grown", "settled"}));
  EXPECT_EQ(t.localScale(), Vec3(1.0f));
}

TEST_F(TweensTest, KilledTweensStopWhereTheyAreWithoutCallback) {
  Image& image = object.AddComponent<Image>();
  const TweenId fade = tweens.Fade(image, 0.0f, 1.0f, {.onComplete = Note("fade")});
  tweens.Scale(object.transform(), 2.0f, 1.0f, {.onComplete = Note("scale")});
  tweens.LocalMove(object.transform(), Axis::Z, 2.0f, 1.0f, {.onComplete = Note("move")});
  // Stops halfway through the three tweens, so a value jumping to its start or to its end would be
  // noticed.
  Run(30);
  EXPECT_TRUE(tweens.Kill(fade));
  EXPECT_FALSE(tweens.Kill(fade));
  // The target here is the transform, not the object that carries it, and the count covers only
  // tweens that were still running.
  EXPECT_EQ(tweens.KillAllOn(object.transform()), 2u) << "both transform tweens, not the image's";
  const float alpha = image.alpha();
  const Vec3 scale = object.transform().localScale();
  // Long enough for the killed tweens to have ended, had any of them gone on.
  Run(60);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(image.alpha(), alpha);
  EXPECT_EQ(object.transform().localScale(), scale);
}

TEST_F(TweensTest, NewerTweenOnTheSamePropertyWinsWhileBothRun) {
  object.transform().SetLocalScale(Vec3(1.0f));
  tweens.Scale(object.transform(), 2.0f, 1.0f, {.ease = Ease::Linear, .onComplete = Note("older")});
  Run(30);
  // Starts from the 1.5 the older tween has reached. On frame 45 the older one writes 1.75 and the
  // newer one 0 after it; the later write in creation order stays.
  tweens.Scale(object.transform(), 0.0f, 0.25f, {.ease = Ease::Linear, .onComplete = Note("newer")});
  Run(15);
  EXPECT_EQ(object.transform().localScale(), Vec3(0.0f));
  EXPECT_EQ(journal, Journal{"newer"});
  // With the newer tween gone, the older one's writes show again, and it reaches 2 on frame 60.
  Run(15);
  EXPECT_EQ(object.transform().localScale(), Vec3(2.0f))
      << "the older one was not killed and ends on its value";
  EXPECT_EQ(journal, (Journal{"newer", "older"}));
}

// ---- targets that go away

struct GoneCase {
  const char* name;
  // Given the parent of the object being tweened, so the targets go away indirectly. It may also
  // only arrange for that to happen some frames later.
  void (*destroy)(World&, GameObject& holder);
};

void PrintTo(const GoneCase& c, std::ostream* os) {
  *os << c.name;
}

class TweenTargetGoneTest : public ::testing::TestWithParam<GoneCase> {};

// Four tweens over an image, a rect and a transform, on both clocks, so that dropping them cannot
// depend on the kind of target or the clock.
TEST_P(TweenTargetGoneTest, IsDroppedWithoutItsCallback) {
  World world;
  Tweens& tweens = Tweens::Install(world);
  GameObject& root = world.CreateObject("panel");
  GameObject& o = world.CreateObject("notEnoughCashImg", &root.transform());
  Image& image = o.AddComponent<Image>();
  RectTransform& rect = o.AddComponent<RectTransform>();
  int callbacks = 0;
  auto count = [&] { ++callbacks; };
  tweens.Fade(image, 0.0f, 0.5f, {.onComplete = count});
  tweens.AnchorPos(rect, {100, 0}, 0.5f, {.clock = TweenClock::Real, .onComplete = count});
  tweens.Scale(o.transform(), 2.0f, 0.5f, {.onComplete = count});
  tweens.Move(o.transform(), {1, 2, 3}, 0.5f, {.onComplete = count});
  // 10 of 30 frames: the tweens are well under way when their targets go.
  for (int i = 0; i < 10; ++i) world.Frame(kFrame);
  GetParam().destroy(world, root);
  for (int i = 0; i < 60; ++i) world.Frame(kFrame);
  EXPECT_EQ(callbacks, 0);
  // No callback is not enough: the entries must be removed too, or they would pile up for as long
  // as the world lives.
  EXPECT_EQ(tweens.runningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, TweenTargetGoneTest,
                         ::testing::Values(GoneCase{"ParentDestroyed",
                                                    [](World& w, GameObject& root) { w.Destroy(root); }},
                                           GoneCase{"SceneReloaded",
                                                    [](World& w, GameObject&) {
                                                      // An empty scene under a number of its own, so that
                                                      // loading it brings back nothing the tweens could be
                                                      // attached to.
                                                      w.RegisterScene(1, [](World&) {});
                                                      w.LoadScene(1);
                                                    }},
                                           GoneCase{"DestroyedByAnotherTweensCallback",
                                                    [](World& w, GameObject& root) {
                                                      // Not a child of the panel, so its own tween
                                                      // survives to fire after 5 frames. The panel is then
                                                      // destroyed while the service is in the middle of
                                                      // advancing its tweens.
                                                      GameObject& timer = w.CreateObject("timer");
                                                      Tweens::Of(w).Scale(
                                                          timer.transform(), 2.0f, 5 * 1.0f / 60.0f,
                                                          {.onComplete = [&w, &root] { w.Destroy(root); }});
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweensTest, ComponentTweenGoesWithItsComponentOnly) {
  Image& image = object.AddComponent<Image>();
  tweens.Fade(image, 0.0f, 0.5f, {.onComplete = Note("fade")});
  tweens.Scale(object.transform(), 2.0f, 0.5f, {.onComplete = Note("scale")});
  Run(5);
  // Destroys the image but not the object, so the transform and the tween on it live on.
  world.Destroy(image);
  Run(60);
  EXPECT_EQ(journal, Journal{"scale"});
}

TEST_F(TweensTest, DeactivatedTargetKeepsTweening) {
  tweens.Scale(object.transform(), 2.0f, 0.5f, {.onComplete = Note("done")});
  // Inactive is not gone: the tween goes on at full pace and still completes on frame 30.
  object.SetActive(false);
  Run(30);
  EXPECT_EQ(journal, Journal{"done"});
  EXPECT_EQ(object.transform().localScale(), Vec3(2.0f));
}

}  // namespace
}  // namespace crumble
