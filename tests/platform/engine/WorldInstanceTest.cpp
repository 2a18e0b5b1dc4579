// Singletons belong to their World: each World's code reads its own, also when one World is stepped
// from inside another's frame, and reading one outside any World stops with a message.
#include <gtest/gtest.h>

#include "platform/engine/World.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class Boss : public Component {
 public:
  static inline WorldInstance<Boss> Instance;
  void Awake() override { Instance = HandleOf(this); }
};

// Reads the singleton from its own hooks; steps another World from inside its Update when told to.
class Reader : public Component {
 public:
  void Awake() override { atAwake = Boss::Instance.get(); }
  void Update() override {
    if (inner) inner->Frame(kFrame);
    atUpdate = Boss::Instance.get();
  }
  Boss* atAwake = nullptr;
  Boss* atUpdate = nullptr;
  World* inner = nullptr;
};

struct Side {
  Side() {
    boss = &world.CreateObject("boss").AddComponent<Boss>();
    reader = &world.CreateObject("reader").AddComponent<Reader>();
  }
  World world;
  Boss* boss;
  Reader* reader;
};

TEST(WorldInstance, EachWorldsCodeReadsItsOwnInstance) {
  Side a, b;
  a.world.Frame(kFrame);
  b.world.Frame(kFrame);
  EXPECT_EQ(a.world.Instance<Boss>(), a.boss);
  EXPECT_EQ(b.world.Instance<Boss>(), b.boss);
  EXPECT_EQ(a.reader->atAwake, a.boss);
  EXPECT_EQ(b.reader->atAwake, b.boss) << "the later World did not take over the earlier one's";
  EXPECT_EQ(a.reader->atUpdate, a.boss);
  EXPECT_EQ(b.reader->atUpdate, b.boss);

  // Gone from one World, still there in the other.
  b.world.Destroy(b.boss->gameObject());
  b.world.Frame(kFrame);  // it goes at this frame's end
  b.world.Frame(kFrame);
  a.world.Frame(kFrame);
  EXPECT_EQ(b.world.Instance<Boss>(), nullptr);
  EXPECT_EQ(b.reader->atUpdate, nullptr);
  EXPECT_EQ(a.world.Instance<Boss>(), a.boss);
  EXPECT_EQ(a.reader->atUpdate, a.boss);
}

TEST(WorldInstance, AWorldSteppedInsideAnothersFrameReadsItsOwnAndHandsBack) {
  Side outer, inner;
  outer.reader->inner = &inner.world;
  outer.world.Frame(kFrame);
  EXPECT_EQ(inner.reader->atUpdate, inner.boss);
  EXPECT_EQ(outer.reader->atUpdate, outer.boss) << "the outer World is current again after the inner frame";

  const World::Scope inOuter(outer.world);
  {
    const World::Scope inInner(inner.world);
    EXPECT_EQ(Boss::Instance.get(), inner.boss);
  }
  EXPECT_EQ(Boss::Instance.get(), outer.boss);
}

TEST(WorldInstanceDeathTest, ReadingOutsideAnyWorldOrAnUnsetInstanceStopsWithAMessage) {
  Side side;
  EXPECT_DEATH((void)Boss::Instance.get(), "outside any World");
  EXPECT_DEATH((void)static_cast<bool>(Boss::Instance), "outside any World");
  World empty;
  const World::Scope inEmpty(empty);
  EXPECT_FALSE(Boss::Instance);
  EXPECT_DEATH((void)Boss::Instance.operator->(), "has not set or has destroyed");
}

}  // namespace
}  // namespace crumble
