#include <gtest/gtest.h>

#include "game/screens/Preloader.h"
#include "platform/engine/World.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct DelayCase {
  float delay;
  int framesStillFirst;  // frames run in which the first scene is still the one loaded
};

void PrintTo(const DelayCase& c, std::ostream* os) {
  *os << c.delay << " s delay";
}

class PreloaderTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(PreloaderTest, LoadsTheGameSceneAfterItsDelay) {
  World world;
  world.RegisterScene(0, [](World& w) {
    Preloader& p = w.CreateObject("Preloader").AddComponent<Preloader>();
    p.sceneToLoad = 1;
    p.delay = GetParam().delay;
  });
  world.RegisterScene(1, [](World& w) { w.CreateObject("game"); });
  world.LoadSceneNow(0);
  for (int i = 0; i < GetParam().framesStillFirst; ++i) {
    world.Frame(kFrame);
    ASSERT_EQ(world.activeSceneIndex(), 0) << "frame " << i;
  }
  world.Frame(kFrame);
  EXPECT_EQ(world.activeSceneIndex(), 1);
  EXPECT_NE(world.Find("game"), nullptr);
  EXPECT_EQ(world.Find("Preloader"), nullptr);
}

// Delay 0: the first frame starts the preloader, the next one loads.
INSTANTIATE_TEST_SUITE_P(Delays, PreloaderTest, ::testing::Values(DelayCase{0.0f, 1}, DelayCase{0.5f, 30}),
                         ValueNamed());

}  // namespace
}  // namespace crumble
