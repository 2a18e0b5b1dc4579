#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

#include "platform/engine/World.h"

namespace crumble {
namespace {

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(TransformTest, ChildFollowsParentPlacement) {
  World world;
  GameObject& parent = world.CreateObject("p");
  GameObject& child = world.CreateObject("c", &parent.transform());
  parent.transform().SetPosition({1, 2, 3});
  parent.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), kWorldUp));
  parent.transform().SetLocalScale(Vec3(2));
  child.transform().SetLocalPosition({0, 0, 1});
  ExpectNear(child.transform().position(), {3, 2, 3});  // +z turned 90° about y is +x, doubled
  child.transform().SetPosition({1, 2, 5});
  ExpectNear(child.transform().localPosition(), {-1, 0, 0});
}

// The world rotation and the inverse placement are kept between changes: a grandparent's turn, a
// move or a re-parenting must reach a grandchild read (and placed) just before.
TEST(TransformTest, KeptWorldValuesFollowEveryAncestorChange) {
  World world;
  GameObject& top = world.CreateObject("top");
  GameObject& mid = world.CreateObject("mid", &top.transform());
  GameObject& leaf = world.CreateObject("leaf", &mid.transform());
  GameObject& other = world.CreateObject("other");
  other.transform().SetPosition({0, 10, 0});
  const Quat quarter = glm::angleAxis(glm::radians(90.0f), kWorldUp);
  const auto expectTurn = [&](Quat expected) {
    EXPECT_NEAR(std::abs(glm::dot(leaf.transform().rotation(), expected)), 1.0f, 1e-5f);
  };
  leaf.transform().SetPosition({1, 0, 0});  // computes and keeps the inverse of mid's placement
  expectTurn(Quat(1, 0, 0, 0));

  top.transform().SetLocalRotation(quarter);
  top.transform().SetPosition({0, 0, 5});
  expectTurn(quarter);
  ExpectNear(leaf.transform().position(), {0, 0, 4});  // +x turned 90° about y is -z
  leaf.transform().SetPosition({2, 0, 5});
  ExpectNear(leaf.transform().localPosition(), {0, 0, 2});
  ExpectNear(mid.transform().InverseTransformPoint({2, 0, 5}), {0, 0, 2});

  mid.transform().SetParent(&other.transform(), false);
  expectTurn(Quat(1, 0, 0, 0));
  ExpectNear(leaf.transform().position(), {0, 10, 2});
  leaf.transform().SetParent(nullptr, true);
  expectTurn(Quat(1, 0, 0, 0));
  other.transform().SetLocalRotation(quarter);
  expectTurn(Quat(1, 0, 0, 0));
}

// A position asked for while the matrix is out of date is worked out alone, from the parent's older
// columns when it has only moved since; it must be the matrix's last column to the bit (play is
// replayed from seeds), zeros of either sign and odd turns and scales included, at every depth. Two
// chains get the same changes: one is read by positions alone, the other through its matrices.
TEST(TransformTest, APositionAloneIsTheMatrixColumnToTheBit) {
  World world;
  const auto chain = [&world](std::array<Transform*, 3>& out) {
    GameObject& top = world.CreateObject("top");
    GameObject& mid = world.CreateObject("mid", &top.transform());
    GameObject& leaf = world.CreateObject("leaf", &mid.transform());
    out = {&top.transform(), &mid.transform(), &leaf.transform()};
  };
  std::array<Transform*, 3> alone{}, matrices{};
  chain(alone);
  chain(matrices);
  const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 0.1f, 1e-7f, -33.333f, 1e5f};
  std::uint32_t state = 12345;
  const auto next = [&](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 16) % n;
  };
  const auto pick = [&]() { return values[next(std::size(values))]; };
  const auto sameBits = [](Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int step = 0; step < 3000; ++step) {
    const std::uint32_t which = next(3);
    const Vec3 v{pick(), pick(), pick()};
    switch (next(6)) {  // mostly moves, as a round has them
      case 0:
        for (auto* c : {&alone, &matrices}) (*c)[which]->SetLocalRotation(Quat(v.x + 0.5f, v.y, v.z, v.x));
        break;
      case 1:
        for (auto* c : {&alone, &matrices}) (*c)[which]->SetLocalScale(v + Vec3(1.0f));
        break;
      default:
        for (auto* c : {&alone, &matrices}) (*c)[which]->SetLocalPosition(v);
        break;
    }
    const std::uint32_t read = next(3);
    const Vec3 fromMatrix(matrices[read]->localToWorld()[3]);
    const Vec3 worked = alone[read]->position();
    EXPECT_TRUE(read == 0 || sameBits(worked, fromMatrix)) << "step " << step << ", depth " << read;
    if (next(8) == 0) {  // now and then the origin's place, and then the matrices, of the first chain
      for (std::size_t d = 0; d < 3; ++d) {
        const Vec3 made(matrices[d]->localToWorld() * Vec4(Vec3(0.0f), 1.0f));
        EXPECT_TRUE(sameBits(alone[d]->TransformPoint(Vec3(-0.0f)), made)) << "step " << step;
      }
      const Vec3 made(alone[2]->localToWorld()[3]);
      EXPECT_TRUE(sameBits(made, Vec3(matrices[2]->localToWorld()[3]))) << "step " << step;
    }
  }
  // A root at negative zeros, turned inside out, over a child at its origin: every product of the sum
  // is a negative zero, and the root's matrix holds positive ones where its position has negative.
  for (auto* c : {&alone, &matrices}) {
    (*c)[0]->SetLocalPosition(Vec3(-0.0f));
    (*c)[0]->SetLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    (*c)[0]->SetLocalScale(Vec3(-1.0f));
    (*c)[1]->SetLocalPosition(Vec3(0.0f));
  }
  EXPECT_TRUE(sameBits(alone[1]->position(), Vec3(matrices[1]->localToWorld()[3])));
}

TEST(TransformTest, ReparentingCanKeepTheWorldPlacement) {
  World world;
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  a.transform().SetPosition({5, 0, 0});
  b.transform().SetPosition({1, 1, 1});
  b.transform().SetParent(&a.transform(), true);
  ExpectNear(b.transform().position(), {1, 1, 1});
  ExpectNear(b.transform().localPosition(), {-4, 1, 1});
  b.transform().SetParent(nullptr, false);
  ExpectNear(b.transform().position(), {-4, 1, 1});
}

TEST(TransformTest, LookAtTurnsForwardTowardsTheTargetWithWorldUp) {
  World world;
  Transform& t = world.CreateObject("t").transform();
  t.SetPosition({1, 0, 1});
  t.LookAt({1, 0, 5});
  ExpectNear(t.forward(), {0, 0, 1});
  t.LookAt({4, 0, 1});
  ExpectNear(t.forward(), {1, 0, 0});
  ExpectNear(t.up(), kWorldUp);
}

TEST(TransformTest, RotateAboutOwnAxisComposesOnTheLocalFrame) {
  World world;
  Transform& t = world.CreateObject("t").transform();
  t.Rotate(kWorldUp, 90.0f);
  t.Rotate(kWorldRight, 90.0f);  // the object's own x, now pointing along world -z
  ExpectNear(t.forward(), {0, -1, 0});
}

TEST(TransformTest, DeactivatingAParentDeactivatesTheSubtree) {
  World world;
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b", &a.transform());
  a.SetActive(false);
  EXPECT_TRUE(b.activeSelf());
  EXPECT_FALSE(b.activeInHierarchy());
  b.transform().SetParent(nullptr);
  EXPECT_TRUE(b.activeInHierarchy()) << "activity follows the new parent";
}

class CountingWatcher final : public TransformWatcher {
 public:
  void OnWatchedChange() noexcept override { ++heard; }
  int heard = 0;
};

// A watcher on the middle object of grandparent > watched > child: physics relies on hearing every
// change that can move the watched object's colliders, and on nothing else costing it a resync.
TEST(TransformTest, AWatcherHearsWhatCanMoveOrRemoveItsObjectAndNothingElse) {
  struct Case {
    const char* what;
    std::function<void(World&, GameObject& grandparent, GameObject& watched, GameObject& child)> change;
    int heard;
  };
  const Case cases[] = {
      {"own position",
       [](World&, GameObject&, GameObject& w, GameObject&) {
         w.transform().SetPosition({1, 0, 0});
       },
       1},
      {"own scale",
       [](World&, GameObject&, GameObject& w, GameObject&) { w.transform().SetLocalScale(Vec3(2)); }, 1},
      {"an ancestor's turn",
       [](World&, GameObject& g, GameObject&, GameObject&) { g.transform().Rotate(kWorldUp, 30.0f); }, 1},
      {"a new parent",
       [](World&, GameObject&, GameObject& w, GameObject&) { w.transform().SetParent(nullptr); }, 1},
      {"its layer", [](World&, GameObject&, GameObject& w, GameObject&) { w.SetLayer(8); }, 1},
      {"an ancestor destroyed",
       [](World& world, GameObject& g, GameObject&, GameObject&) { world.Destroy(g); }, 1},
      {"a child moved",
       [](World&, GameObject&, GameObject&, GameObject& c) {
         c.transform().SetPosition({0, 1, 0});
       },
       0},
      {"the ancestor's layer", [](World&, GameObject& g, GameObject&, GameObject&) { g.SetLayer(8); }, 0},
      // The same values again move nothing, bit for bit; a zero turned negative is a change of bits.
      {"own position set again",
       [](World&, GameObject&, GameObject& w, GameObject&) { w.transform().SetLocalPosition(Vec3(0.0f)); },
       0},
      {"own facing set again",
       [](World&, GameObject&, GameObject& w, GameObject&) {
         w.transform().SetLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
       },
       0},
      {"an ancestor's scale set again",
       [](World&, GameObject& g, GameObject&, GameObject&) { g.transform().SetLocalScale(Vec3(1.0f)); }, 0},
      {"a zero turned negative",
       [](World&, GameObject&, GameObject& w, GameObject&) {
         w.transform().SetLocalPosition(Vec3(-0.0f, 0.0f, 0.0f));
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    GameObject& grandparent = world.CreateObject("grandparent");
    GameObject& watched = world.CreateObject("watched", &grandparent.transform());
    GameObject& child = world.CreateObject("child", &watched.transform());
    CountingWatcher first, second;
    watched.transform().AddWatcher(first);
    watched.transform().AddWatcher(second);
    c.change(world, grandparent, watched, child);
    EXPECT_EQ(first.heard, c.heard);
    EXPECT_EQ(second.heard, c.heard);
    watched.transform().RemoveWatcher(first);
    watched.transform().SetLocalPosition({0, 0, 5});
    EXPECT_EQ(first.heard, c.heard) << "a removed watcher hears nothing more";
    EXPECT_EQ(second.heard, c.heard + 1);
    watched.transform().RemoveWatcher(second);
  }
}

}  // namespace
}  // namespace crumble
