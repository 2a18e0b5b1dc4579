/*
 * Checks scene loading: a registered builder fills the World, its objects wake together, and a
 * later load replaces them while a persistent singleton stays. LoadSceneNow acts at once, whereas
 * LoadScene waits for the end of the running frame, so the tests step a frame before they look at
 * its result.
 */
#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "support/Probe.h"

namespace crumble {
namespace {

using testing::Probe;
using Journal = std::vector<std::string>;
constexpr double kFrame = 1.0 / 60.0;

// A singleton kept across loads, the way the game's managers are.
class Keeper : public Component {
 public:
  static inline WorldInstance<Keeper> Instance;
  void Awake() override { first = ClaimPersistentInstance(*this, Instance); }
  bool first = false;
};

struct SceneTest : ::testing::Test {
  SceneTest() {
    // The builder runs at every load, so a reload creates a second keeper, and that copy is what
    // the reload test needs.
    world.RegisterScene(1, [this](World& w) {
      GameObject& keeper = w.CreateObject("keeper");
      keeper.AddComponent<Keeper>();
      for (const char* name : {"x", "y"})
        w.CreateObject(name).AddComponent<Probe>(journal, name).quietTicks = true;
      // Marks the end of building; hooks of "x" and "y" must come after it.
      journal.push_back("built");
    });
  }
  Journal journal;  // outlives the world, whose teardown still writes to it
  World world;
};

TEST_F(SceneTest, LoadWakesEveryObjectBeforeAnyStart) {
  world.LoadSceneNow(1);
  world.Frame(kFrame);
  EXPECT_EQ(journal,
            (Journal{"built", "x.Awake", "x.OnEnable", "y.Awake", "y.OnEnable", "x.Start", "y.Start"}));
  EXPECT_EQ(world.activeSceneIndex(), 1);
}

TEST_F(SceneTest, ReloadKeepsTheSingletonAndTheCopyRemovesItself) {
  world.LoadSceneNow(1);
  Keeper* first = world.Instance<Keeper>();
  ASSERT_NE(first, nullptr);
  world.Frame(kFrame);
  journal.clear();

  world.LoadScene(1);  // at the end of this frame
  world.Frame(kFrame);
  EXPECT_EQ(world.Instance<Keeper>(), first);
  std::vector<Keeper*> keepers;
  world.FindObjectsOfType(keepers);
  EXPECT_EQ(keepers, (std::vector<Keeper*>{first}));
  // Each old object is disabled and destroyed before the next one. No Start follows, because the
  // new objects woke at the end of the frame and start in the next.
  EXPECT_EQ(journal, (Journal{"x.OnDisable", "x.OnDestroy", "y.OnDisable", "y.OnDestroy", "built", "x.Awake",
                              "x.OnEnable", "y.Awake", "y.OnEnable"}));
}

TEST_F(SceneTest, TimeSinceLevelLoadRestartsAtEachLoad) {
  world.LoadSceneNow(1);
  for (int i = 0; i < 30; ++i) world.Frame(kFrame);
  EXPECT_NEAR(world.time().timeSinceLevelLoad(), 0.5, 1e-5);
  world.LoadScene(1);
  world.Frame(kFrame);
  EXPECT_NEAR(world.time().timeSinceLevelLoad(), 0.0, 1e-6);
  // The 31st frame counts towards the total time, but the load at its end sets the level's own
  // clock back to zero.
  EXPECT_NEAR(world.time().time(), 31 * kFrame, 1e-5);
}

}  // namespace
}  // namespace crumble
