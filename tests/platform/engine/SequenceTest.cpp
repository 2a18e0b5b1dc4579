/*
 * Checks when waiting sequences and delayed calls resume, and what ends them. A Waiter notes the
 * frame count at each step, so a wait is judged by the exact frame in which it came due. Game
 * waits follow the scaled clock and real waits the unscaled one, and both stand still while the
 * application is paused. A sequence runs up to its first wait inside StartSequence, so its first
 * mark is made before any frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/World.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Records the frame at which each step of its sequence and its delayed call ran.
class Waiter : public Component {
 public:
  Sequence WaitThenMark(WaitKind kind, double seconds) {
    marks.push_back(time().frameCount());
    // The kinds exclude each other, so one call waits at most once and leaves two marks when it
    // completes.
    if (kind == WaitKind::GameSeconds) co_await Wait(seconds);
    if (kind == WaitKind::RealSeconds) co_await WaitRealtime(seconds);
    if (kind == WaitKind::NextFrame) co_await NextFrame();
    marks.push_back(time().frameCount());
  }
  void Mark() { marks.push_back(time().frameCount()); }
  // Invoke takes a method by name, and this table is where such a name must be listed. The array
  // is static, so the returned span stays valid after the call.
  std::span<const NamedMethod> CallableMethods() const override {
    static constexpr NamedMethod kMethods[] = {Callable<&Waiter::Mark>("Mark")};
    return kMethods;
  }
  std::vector<std::int64_t> marks;
};

struct WaitCase {
  const char* name;
  WaitKind kind;
  double seconds;
  float timeScale;
  std::int64_t resumeFrame;  // -1: not within the 120 frames run
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.name;
}

class SequenceWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(SequenceWaitTest, ResumesAtTheFirstFrameWhoseClockReachedTheWait) {
  const WaitCase& c = GetParam();
  World world;
  // Set before the sequence starts, so the whole wait runs under this scale.
  world.SetTimeScale(c.timeScale);
  Waiter& w = world.CreateObject("w").AddComponent<Waiter>();
  w.StartSequence(w.WaitThenMark(c.kind, c.seconds));
  ASSERT_EQ(w.marks, std::vector<std::int64_t>{0}) << "the first step runs inside StartSequence";
  // 120 frames make two seconds, twice what the slowest case that resumes needs.
  for (int i = 0; i < 120; ++i) world.Frame(kFrame);
  if (c.resumeFrame < 0)
    EXPECT_EQ(w.marks.size(), 1u);
  else
    EXPECT_EQ(w.marks, (std::vector<std::int64_t>{0, c.resumeFrame}));
}

// Half a second at 60 frames a second is 30 frames. At half speed each frame adds only 1/120 s of
// game time, so it takes 60. A wait of zero still gives way until frame 1.
INSTANTIATE_TEST_SUITE_P(Waits, SequenceWaitTest,
                         ::testing::Values(WaitCase{"GameHalfSecond", WaitKind::GameSeconds, 0.5, 1.0f, 30},
                                           WaitCase{"GameAtHalfSpeed", WaitKind::GameSeconds, 0.5, 0.5f, 60},
                                           WaitCase{"GameFrozen", WaitKind::GameSeconds, 0.5, 0.0f, -1},
                                           WaitCase{"RealIgnoresFrozenGame", WaitKind::RealSeconds, 0.5, 0.0f,
                                                    30},
                                           WaitCase{"ZeroWaitsAFrame", WaitKind::GameSeconds, 0.0, 1.0f, 1},
                                           WaitCase{"NextFrame", WaitKind::NextFrame, 0.0, 0.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvokeCase {
  const char* name;
  double delay;
  bool realtime;
  float timeScale;
  std::int64_t frame;
};

void PrintTo(const InvokeCase& c, std::ostream* os) {
  *os << c.name;
}

class InvokeTest : public ::testing::TestWithParam<InvokeCase> {};

TEST_P(InvokeTest, RunsAtTheFirstFrameWhoseClockReachedTheDelay) {
  const InvokeCase& c = GetParam();
  World world;
  world.SetTimeScale(c.timeScale);
  Waiter& w = world.CreateObject("w").AddComponent<Waiter>();
  w.Invoke("Mark", static_cast<float>(c.delay), c.realtime);
  EXPECT_TRUE(w.IsInvoking("Mark"));
  for (int i = 0; i < 120; ++i) world.Frame(kFrame);
  // Unlike a sequence, a delayed call makes no opening mark, so a call that never came due leaves
  // the list empty.
  if (c.frame < 0)
    EXPECT_TRUE(w.marks.empty());
  else
    EXPECT_EQ(w.marks, std::vector<std::int64_t>{c.frame});
}

// A delay of zero does not run inside Invoke; it comes due in the first frame.
INSTANTIATE_TEST_SUITE_P(Delays, InvokeTest,
                         ::testing::Values(InvokeCase{"OneSecond", 1.0, false, 1.0f, 60},
                                           InvokeCase{"GameFrozen", 1.0, false, 0.0f, -1},
                                           InvokeCase{"RealWhileFrozen", 1.0, true, 0.0f, 60},
                                           InvokeCase{"Zero", 0.0, false, 1.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Away from the application (focus lost, minimised) the world holds: both clocks stand still,
// nothing ticks, and every wait resumes with the time it had left; the window still draws and
// outside services still deliver.
TEST(ApplicationPause, HoldsTheClocksAndEveryWaitUntilTheApplicationComesBack) {
  World world;
  Waiter& w = world.CreateObject("w").AddComponent<Waiter>();
  w.StartSequence(w.WaitThenMark(WaitKind::GameSeconds, 0.5));
  w.StartSequence(w.WaitThenMark(WaitKind::RealSeconds, 0.5));
  w.Invoke("Mark", 0.5f);
  int services = 0, draws = 0;
  world.AddStageCallback(Stage::Services, [&] { ++services; });
  struct Ticks : Component {
    int updates = 0, fixed = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
  };
  Ticks& ticks = world.CreateObject("ticks").AddComponent<Ticks>();

  // 15 frames use up a quarter second of each half-second wait.
  for (int i = 0; i < 15; ++i) world.Frame(kFrame);
  world.SetApplicationPaused(true);
  const double gameAt = world.time().timeAsDouble(), realAt = world.time().realtimeAsDouble();
  const int updatesAt = ticks.updates, fixedAt = ticks.fixed, servicesAt = services;
  // 600 frames would be ten seconds, far more than any wait had left, so a clock that still ran
  // would show up in the marks.
  for (int i = 0; i < 600; ++i) world.Frame(kFrame, [&] { ++draws; });
  // Compared exactly, since a held clock must not move by even a rounding error.
  EXPECT_EQ(world.time().timeAsDouble(), gameAt);
  EXPECT_EQ(world.time().realtimeAsDouble(), realAt);
  EXPECT_EQ(world.time().deltaTime(), 0.0f);
  EXPECT_EQ(ticks.updates, updatesAt);
  EXPECT_EQ(ticks.fixed, fixedAt);
  EXPECT_EQ(w.marks, (std::vector<std::int64_t>{0, 0})) << "nothing came due while away";
  EXPECT_EQ(draws, 600);
  EXPECT_EQ(services - servicesAt, 600);

  world.SetApplicationPaused(false);
  // Read after coming back, so the expected frames hold whether or not the count moved during the
  // pause. The remaining 0.25 s is 15 frames, hence back + 15 for both sequences and the delayed
  // call.
  const std::int64_t back = world.time().frameCount();
  for (int i = 0; i < 30; ++i) world.Frame(kFrame);
  EXPECT_EQ(w.marks, (std::vector<std::int64_t>{0, 0, back + 15, back + 15, back + 15}))
      << "the half-second waits had a quarter second left";
  EXPECT_EQ(ticks.updates, updatesAt + 30);
}

TEST(SequenceLifetime, EndsWhenItsObjectIsDeactivatedOrDestroyed) {
  World world;
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  Waiter& wa = a.AddComponent<Waiter>();
  Waiter& wb = b.AddComponent<Waiter>();
  wa.StartSequence(wa.WaitThenMark(WaitKind::GameSeconds, 0.1));
  wb.StartSequence(wb.WaitThenMark(WaitKind::GameSeconds, 0.1));
  wb.Invoke("Mark", 0.1f);
  a.SetActive(false);
  // The object goes at the end of the next frame, taking "wb" and its marks with it, so only "wa"
  // is examined afterwards.
  world.Destroy(b);
  world.Frame(kFrame);
  // Reactivated well before the 30 frames that follow; had the sequence survived, its 0.1 s wait
  // would have added a second mark.
  a.SetActive(true);
  for (int i = 0; i < 30; ++i) world.Frame(kFrame);
  EXPECT_EQ(wa.marks, std::vector<std::int64_t>{0}) << "a deactivated object's sequence does not come back";
}

TEST(SequenceLifetime, StopEndsOnlyThatSequenceAndLeavesDelayedCalls) {
  World world;
  Waiter& w = world.CreateObject("w").AddComponent<Waiter>();
  const SequenceId first = w.StartSequence(w.WaitThenMark(WaitKind::GameSeconds, 0.1));
  w.StartSequence(w.WaitThenMark(WaitKind::GameSeconds, 0.2));
  w.Invoke("Mark", 0.3f);
  w.StopSequence(first);
  for (int i = 0; i < 30; ++i) world.Frame(kFrame);
  // The two zeros are the opening steps. 0.2 s gives frame 12 and 0.3 s frame 18; the stopped 0.1
  // s wait would have marked frame 6.
  EXPECT_EQ(w.marks, (std::vector<std::int64_t>{0, 0, 12, 18}));
  w.StopAllSequences();
}

TEST(SequenceLifetime, SequenceThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  struct SelfStopper : Component {
    Sequence Run() {
      ++steps;
      // This runs within StartSequence, while the sequence is still in its first step, so ending
      // it at once would cut off the code below.
      gameObject().SetActive(false);
      ++steps;  // the rest of this step still runs
      co_await NextFrame();
      ++steps;
    }
    int steps = 0;
  };
  World world;
  auto& s = world.CreateObject("s").AddComponent<SelfStopper>();
  s.StartSequence(s.Run());
  for (int i = 0; i < 3; ++i) world.Frame(kFrame);
  // Both increments before the wait count; the third would need the sequence to resume.
  EXPECT_EQ(s.steps, 2);
}

using SequenceDeathTest = ::testing::Test;
TEST(SequenceDeathTest, UnknownDelayedMethodIsAProgrammingError) {
  World world;
  Waiter& w = world.CreateObject("w").AddComponent<Waiter>();
  // EXPECT_DEATH runs the call in a child process and matches the text against its error output,
  // so the message has to name the table where the method is missing.
  EXPECT_DEATH(w.Invoke("NoSuchMethod", 1.0f), "CallableMethods");
}

}  // namespace
}  // namespace crumble
