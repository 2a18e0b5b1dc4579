// Trigger contacts: enter once, exit once, nothing on removal, in a fixed order.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace crumble {
namespace {

constexpr MoverSettings kMover{2.0f, 0.5f, 0.05f, 0.3f, 45.0f};
constexpr float kApothem = 0.8660254f;

// A row of tiles along x, each a solid prism with a trigger prism sticking out of its top, as the arena's
// tiles are built.
class TileRow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 5; ++i) {
      const Vec3 c(2.0f * kApothem * i, 0.0f, 0.0f);
      solids.push_back(world.Add(ColliderDesc{ShapeDesc::Hex(1.0f, 0.4f), c}));
      triggers.push_back(world.Add(
          ColliderDesc{ShapeDesc::Hex(1.0f, 0.4f, Vec3(0, 0.15f, 0)), c, Quat(1, 0, 0, 0), 1, true}));
    }
  }
  void StepAndCount() {
    world.Step();
    for (const TriggerEvent& e : world.events()) {
      EXPECT_EQ(e.other, mover);
      log.push_back(e);
      (e.kind == TriggerEventKind::Enter ? enters : exits)[e.trigger.index]++;
    }
  }
  int Index(ColliderId trigger) const {
    for (int i = 0; i < 5; ++i)
      if (triggers[i] == trigger) return i;
    return -1;
  }

  PhysicsWorld world;
  std::vector<ColliderId> solids, triggers;
  ColliderId mover;
  std::map<std::uint32_t, int> enters, exits;
  std::vector<TriggerEvent> log;
};

TEST_F(TileRow, CrossingTheRowEntersAndExitsEachTileOnce) {
  mover = world.AddMover(MoverDesc{kMover, Vec3(0.0f, 1.3f, 0.0f)});
  // Walk the length of the row and off its far end, then fall well clear.
  for (int i = 0; i < 140; ++i) {
    (void)world.Move(mover, Vec3(0.09f, -0.3f, 0.0f));
    StepAndCount();
  }
  ASSERT_LT(world.MoverPosition(mover).y, -5.0f);
  for (const ColliderId t : triggers) {
    EXPECT_EQ(enters[t.index], 1) << "tile " << Index(t);
    EXPECT_EQ(exits[t.index], 1) << "tile " << Index(t);
  }
  // The capsule spans two tiles at each seam: the next tile is entered before the last one is left.
  std::vector<int> order;
  for (const TriggerEvent& e : log)
    order.push_back((e.kind == TriggerEventKind::Enter ? 1 : -1) * (Index(e.trigger) + 1));
  EXPECT_EQ(order, (std::vector<int>{1, 2, -1, 3, -2, 4, -3, 5, -4, -5}));
}

TEST_F(TileRow, StandingStillEntersOnceAndNeverAgain) {
  mover = world.AddMover(MoverDesc{kMover, Vec3(0.0f, 1.3f, 0.0f)});
  for (int i = 0; i < 50; ++i) {
    (void)world.Move(mover, Vec3(0.0f, -0.3f, 0.0f));
    StepAndCount();
  }
  EXPECT_EQ(enters[triggers[0].index], 1);
  EXPECT_EQ(exits[triggers[0].index], 0);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TileRow, RemovingEitherSideEndsTheContactWithoutAnExit) {
  mover = world.AddMover(MoverDesc{kMover, Vec3(kApothem, 1.3f, 0.0f)});  // on the seam of tiles 0 and 1
  (void)world.Move(mover, Vec3(0.0f, -0.3f, 0.0f));
  StepAndCount();
  ASSERT_EQ(log.size(), 2u);
  world.Remove(triggers[0]);  // the tile crumbles away under the mover
  world.Remove(solids[0]);
  StepAndCount();
  EXPECT_EQ(log.size(), 2u);
  world.Remove(mover);  // the character dies
  StepAndCount();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(exits.empty());
}

// A tile's slot taken again at once by a moving trigger (a power-up dropped where the tile was): the
// mover meets the newcomer once, and the tile that went neither exits nor lingers in its place.
TEST_F(TileRow, AColliderInAGoneTilesSlotIsMetOnceAsItself) {
  mover = world.AddMover(MoverDesc{kMover, Vec3(0.0f, 1.3f, 0.0f)});
  (void)world.Move(mover, Vec3(0.0f, -0.3f, 0.0f));
  StepAndCount();
  ASSERT_EQ(log.size(), 1u);
  const ColliderId gone = triggers[0];
  world.Remove(gone);
  const ColliderId drop = world.Add(
      ColliderDesc{ShapeDesc::Sphere(0.5f), world.MoverPosition(mover), Quat(1, 0, 0, 0), 1, true, true});
  ASSERT_EQ(drop.index, gone.index);
  StepAndCount();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].kind, TriggerEventKind::Enter);
  EXPECT_EQ(log[1].trigger, drop);
  StepAndCount();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(exits.empty());
}

// A character taken away and another put in its slot on the same tile, with nothing static changed:
// the tile's contact with the first ends unreported and the newcomer's begins, under its own id (the
// list of what the slot may touch was made for the first).
TEST_F(TileRow, AMoverInAGoneMoversSlotTouchesAsItself) {
  mover = world.AddMover(MoverDesc{kMover, Vec3(0.0f, 1.3f, 0.0f)});
  (void)world.Move(mover, Vec3(0.0f, -0.3f, 0.0f));
  StepAndCount();
  ASSERT_EQ(log.size(), 1u);
  const Vec3 at = world.MoverPosition(mover);
  const ColliderId first = mover;
  world.Remove(first);
  mover = world.AddMover(MoverDesc{kMover, at});
  ASSERT_EQ(mover.index, first.index);
  ASSERT_NE(mover, first);
  StepAndCount();  // StepAndCount checks that every event is the newcomer's
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].kind, TriggerEventKind::Enter);
  EXPECT_EQ(log[1].trigger, triggers[0]);
  StepAndCount();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(exits.empty());
}

// A moving ball kept beside a trigger box, their bounds overlapping at a corner but not their shapes;
// the box goes and a moving trigger takes its slot, touching the ball: one contact, the newcomer's.
TEST(TriggerContact, AGoneTriggersSlotTakenByAMovingOneIsNotTheGoneOne) {
  PhysicsWorld world;
  const ColliderId box =
      world.Add(ColliderDesc{ShapeDesc::Box(Vec3(1.0f)), Vec3(0.0f), Quat(1, 0, 0, 0), 0, true});
  const ColliderId ball = world.Add(
      ColliderDesc{ShapeDesc::Sphere(0.5f), Vec3(1.4f, 1.4f, 0.0f), Quat(1, 0, 0, 0), 0, false, true});
  world.Step();  // the ball keeps the box on its list of what it may touch
  ASSERT_TRUE(world.events().empty());
  world.Remove(box);
  const ColliderId drop = world.Add(
      ColliderDesc{ShapeDesc::Sphere(0.3f), Vec3(1.4f, 1.4f, 0.0f), Quat(1, 0, 0, 0), 0, true, true});
  ASSERT_EQ(drop.index, box.index);
  world.Step();
  ASSERT_EQ(world.events().size(), 1u);
  EXPECT_EQ(world.events()[0].kind, TriggerEventKind::Enter);
  EXPECT_EQ(world.events()[0].trigger, drop);
  EXPECT_EQ(world.events()[0].other, ball);
}

TEST(TriggerContact, AMovedTriggerTouchesStaticCollidersAndStaticPairsNever) {
  PhysicsWorld world;
  // Two static colliders overlapping from the start: no contact, ever.
  const ColliderId wall = world.Add(ColliderDesc{ShapeDesc::Box(Vec3(1.0f)), Vec3(0.0f)});
  const ColliderId zone =
      world.Add(ColliderDesc{ShapeDesc::Sphere(0.5f), Vec3(0.0f), Quat(1, 0, 0, 0), 0, true});
  world.Step();
  EXPECT_TRUE(world.events().empty());
  // A trigger carried through the wall: enters when it moves in, exits when it moves out.
  const ColliderId probe =
      world.Add(ColliderDesc{ShapeDesc::Sphere(0.25f), Vec3(-3, 0, 0), Quat(1, 0, 0, 0), 0, true});
  std::vector<std::pair<TriggerEventKind, ColliderId>> seen;
  for (int i = 0; i <= 12; ++i) {
    world.SetPose(probe, Vec3(-3.0f + 0.5f * i, 0, 0), Quat(1, 0, 0, 0));
    world.Step();
    for (const TriggerEvent& e : world.events()) {
      EXPECT_EQ(e.trigger, e.other == wall ? probe : zone);  // both triggers: the earlier-made one leads
      seen.push_back({e.kind, e.other == wall ? wall : e.trigger});
    }
  }
  const std::vector<std::pair<TriggerEventKind, ColliderId>> want{{TriggerEventKind::Enter, wall},
                                                                  {TriggerEventKind::Enter, zone},
                                                                  {TriggerEventKind::Exit, zone},
                                                                  {TriggerEventKind::Exit, wall}};
  EXPECT_EQ(seen, want);
}

TEST(TriggerContact, SameOwnerNeverTouches) {
  PhysicsWorld world;
  const ColliderId body = world.AddMover(MoverDesc{kMover, Vec3(0.0f), 0, 5});
  (void)world.Add(ColliderDesc{ShapeDesc::Sphere(1.0f), Vec3(0.0f), Quat(1, 0, 0, 0), 0, true, true, 5});
  (void)world.Move(body, Vec3(0.1f, 0, 0));
  world.Step();
  EXPECT_TRUE(world.events().empty());
}

TEST(TriggerContact, EventsComeInPairSerialOrderExitsFirst) {
  PhysicsWorld world;
  std::vector<ColliderId> zones;
  for (int i = 0; i < 6; ++i)
    zones.push_back(
        world.Add(ColliderDesc{ShapeDesc::Box(Vec3(0.5f)), Vec3(0.0f), Quat(1, 0, 0, 0), 0, true}));
  const ColliderId a = world.AddMover(MoverDesc{kMover, Vec3(0.0f)});
  const ColliderId b = world.AddMover(MoverDesc{kMover, Vec3(10.0f, 0, 0)});
  world.Step();
  ASSERT_EQ(world.events().size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(world.events()[i].trigger, zones[i]);
  world.SetPose(a, Vec3(10.0f, 5.0f, 0.0f), Quat(1, 0, 0, 0));
  world.SetPose(b, Vec3(0.0f), Quat(1, 0, 0, 0));
  world.Step();
  ASSERT_EQ(world.events().size(), 12u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(world.events()[i].kind, TriggerEventKind::Exit);
    EXPECT_EQ(world.events()[i].other, a);
    EXPECT_EQ(world.events()[6 + i].kind, TriggerEventKind::Enter);
    EXPECT_EQ(world.events()[6 + i].trigger, zones[i]);
    EXPECT_EQ(world.events()[6 + i].other, b);
  }
}

// Walkers drifting through static triggers and solids while the world changes under them (colliders
// removed, added, re-shaped, made triggers, slots reused): at every step the contacts the events leave
// standing are exactly the overlapping pairs a look at every pair finds. Moving colliders keep lists of
// what they may touch between steps, so a list kept too long shows up here.
TEST(TriggerContact, ContactsAreTheOverlappingPairsWhileTheWorldChanges) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-6.0f, 6.0f), unit(-1.0f, 1.0f), size(0.3f, 1.0f);
  PhysicsWorld world;
  struct Body {
    ColliderId id;
    bool moving;
  };
  std::vector<Body> bodies;
  auto addStatic = [&] {
    ColliderDesc d;
    d.shape = rng() % 2 ? ShapeDesc::Hex(size(rng), size(rng)) : ShapeDesc::Box(Vec3(size(rng)));
    d.position = Vec3(pos(rng), unit(rng), pos(rng));
    d.isTrigger = rng() % 2 == 0;
    return Body{world.Add(d), false};
  };
  for (int i = 0; i < 150; ++i) bodies.push_back(addStatic());
  std::vector<ColliderId> walkers;
  for (int i = 0; i < 6; ++i) {
    ColliderDesc d;
    d.shape = ShapeDesc::Sphere(0.4f);
    d.position = Vec3(pos(rng), 0.0f, pos(rng));
    d.isTrigger = i % 3 == 0;
    d.moving = true;
    walkers.push_back(world.Add(d));
    bodies.push_back({walkers.back(), true});
  }
  using Pair = std::pair<std::uint32_t, std::uint32_t>;  // serials, lower first
  auto pairOf = [&](ColliderId a, ColliderId b) {
    const std::uint32_t x = world.Serial(a), y = world.Serial(b);
    return x < y ? Pair{x, y} : Pair{y, x};
  };
  std::set<Pair> standing;
  std::size_t touched = 0;
  for (int step = 0; step < 400; ++step) {
    const std::size_t k = rng() % 150;  // one of the static ones changes now and then
    switch (rng() % 8) {
      case 0:
        world.Remove(bodies[k].id);              // its contacts end with no exit
        if (rng() % 2) bodies[k] = addStatic();  // in the freed slot, or the slot stays empty a while
        break;
      case 1:
        if (world.IsValid(bodies[k].id)) world.SetTrigger(bodies[k].id, !world.IsTrigger(bodies[k].id));
        break;
      case 2:
        if (world.IsValid(bodies[k].id)) world.SetShape(bodies[k].id, ShapeDesc::Box(Vec3(size(rng))));
        break;
      case 3: {  // a walker turns trigger or solid: at times none of the moving ones is a trigger
        const ColliderId w = walkers[rng() % walkers.size()];
        world.SetTrigger(w, !world.IsTrigger(w));
        break;
      }
      case 4:  // a static one starts moving (a tile's first dip) and is moving from then on
        if (world.IsValid(bodies[k].id) && rng() % 4 == 0) {
          world.SetPose(bodies[k].id, world.Bounds(bodies[k].id).Center() + Vec3(0.0f, -0.05f, 0.0f),
                        Quat(1, 0, 0, 0));
          bodies[k].moving = true;
        }
        break;
      default:
        break;
    }
    for (const ColliderId w : walkers) {
      const Vec3 p = world.Bounds(w).Center() + Vec3(unit(rng), 0.0f, unit(rng)) * 0.4f;
      world.SetPose(w, glm::clamp(p, Vec3(-6.0f), Vec3(6.0f)), Quat(1, 0, 0, 0));
    }
    world.Step();
    // Contacts of a removed collider end silently: keep only pairs whose both ends are still there.
    std::set<std::uint32_t> alive;
    for (const Body& b : bodies)
      if (world.IsValid(b.id)) alive.insert(world.Serial(b.id));
    std::erase_if(standing, [&](const Pair& p) { return !alive.count(p.first) || !alive.count(p.second); });
    for (const TriggerEvent& e : world.events()) {
      if (e.kind == TriggerEventKind::Enter)
        EXPECT_TRUE(standing.insert(pairOf(e.trigger, e.other)).second) << "entered twice, step " << step;
      else
        EXPECT_EQ(standing.erase(pairOf(e.trigger, e.other)), 1u) << "exit without enter, step " << step;
    }
    std::set<Pair> want;
    for (const Body& a : bodies) {
      if (!a.moving || !world.IsValid(a.id)) continue;
      for (const Body& b : bodies) {
        if (a.id == b.id || !world.IsValid(b.id)) continue;
        if (!world.IsTrigger(a.id) && !world.IsTrigger(b.id)) continue;
        if (Overlaps(world.Shape(a.id), world.Shape(b.id))) want.insert(pairOf(a.id, b.id));
      }
    }
    ASSERT_EQ(standing, want) << "step " << step;
    touched += want.size();
  }
  EXPECT_GT(touched, 400u) << "the walkers should be touching something most of the time";
}

}  // namespace
}  // namespace crumble
