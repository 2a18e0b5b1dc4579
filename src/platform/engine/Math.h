// Vector math shared by the runtime and the game.
//
// Units: world units for positions, y points up; angles in degrees wherever the game sees them
// (rotation speeds, search cones), radians only inside GLM calls. Rotations are unit quaternions.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace crumble {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kWorldForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kWorldRight{1.0f, 0.0f, 0.0f};

// Angle in degrees, 0 to 180, between two vectors; 0 when either is (near) zero.
[[nodiscard]] inline float AngleDegrees(Vec3 a, Vec3 b) noexcept {
  const float denom = glm::length(a) * glm::length(b);
  if (denom < 1e-15f) return 0.0f;
  const float c = glm::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
  return glm::degrees(std::acos(c));
}

// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last), as editors show them.
[[nodiscard]] inline Quat QuatFromEulerDegrees(Vec3 euler) noexcept {
  const Quat qx = glm::angleAxis(glm::radians(euler.x), kWorldRight);
  const Quat qy = glm::angleAxis(glm::radians(euler.y), kWorldUp);
  const Quat qz = glm::angleAxis(glm::radians(euler.z), kWorldForward);
  return qy * qx * qz;
}

// Rotation that looks along `forward` with `up` as the up hint (forward is +z). Identity for a zero forward.
[[nodiscard]] inline Quat LookRotation(Vec3 forward, Vec3 up = kWorldUp) noexcept {
  if (glm::dot(forward, forward) < 1e-12f) return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(kWorldForward, f);  // forward parallel to up
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace crumble
