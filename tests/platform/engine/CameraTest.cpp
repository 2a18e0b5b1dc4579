// The engine's Camera, checked here next to its field-of-view tween.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {

TEST(CameraTest, WorldPointsLandWhereTheCameraLooks) {
  World world;
  GameObject& o = world.CreateObject("Main Camera");
  Camera& camera = o.AddComponent<Camera>();
  o.transform().SetPosition({0, 4, -10});
  o.transform().SetLocalEulerAngles({0, 90, 0});  // yaw right: looking along world +x
  const Vec2 screen{540, 960};
  const Vec3 ahead = o.transform().position() + Vec3(5, 0, 0);
  const Vec3 centre = camera.WorldToScreenPoint(ahead, screen);
  EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 5.0f, 1e-4f);
  // Facing +x, the camera's right is world -z; screen y runs down, so world up is a smaller y.
  const Vec3 right = camera.WorldToScreenPoint(ahead + Vec3(0, 0, -1), screen);
  const Vec3 up = camera.WorldToScreenPoint(ahead + Vec3(0, 1, 0), screen);
  EXPECT_GT(right.x, 270.0f);
  EXPECT_NEAR(right.y, 480.0f, 1e-3f);
  EXPECT_LT(up.y, 480.0f);
  EXPECT_NEAR(up.x, 270.0f, 1e-3f);
  // At 60 degrees a point tan(30) * distance above the axis is on the top edge.
  const Vec3 top = camera.WorldToScreenPoint(ahead + Vec3(0, 5 * std::tan(glm::radians(30.0f)), 0), screen);
  EXPECT_NEAR(top.y, 0.0f, 1e-2f);
  EXPECT_LT(camera.WorldToScreenPoint(o.transform().position() - Vec3(5, 0, 0), screen).z, 0.0f) << "behind";
}

}  // namespace
}  // namespace crumble
