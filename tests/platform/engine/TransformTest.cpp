#include <gtest/gtest.h>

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

}  // namespace
}  // namespace crumble
