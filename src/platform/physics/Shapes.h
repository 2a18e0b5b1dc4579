// Collision shapes of the physics core and the exact geometric tests between them.
//
// Units: world units, y up. A `ShapeDesc` says what a shape is; `MakeWorldShape` places it with a pose
// (position and rotation) and gives the `WorldShape` every test here works on.
// - Boxes and capsules may be rotated any way. A capsule's axis is its local y.
// - A hexagonal prism keeps its axis vertical and honours only the turn about y of its rotation (a tile
//   lies flat). Hexagons are pointy-topped: at zero turn a corner points along +z and two flat sides face
//   ±x, so a prism of circumradius R is 2R deep (z) and R·√3 wide (x).
// - Each shape has a "core" (the solid itself for boxes and prisms, the axis segment of a capsule, the
//   centre of a sphere) and a radius around it (0 for boxes and prisms).
// Not here: broad phase (SpatialGrid), bodies and their lifetime (PhysicsWorld), the mover's rules
// (CharacterMover).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Math.h"

namespace crumble {

// Axis-aligned box in world space.
struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  [[nodiscard]] bool Overlaps(const Aabb& o) const noexcept {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  [[nodiscard]] Aabb Expanded(float by) const noexcept { return {min - Vec3(by), max + Vec3(by)}; }
  [[nodiscard]] Aabb Union(const Aabb& o) const noexcept {
    return {glm::min(min, o.min), glm::max(max, o.max)};
  }
  [[nodiscard]] Vec3 Center() const noexcept { return (min + max) * 0.5f; }
  [[nodiscard]] Vec3 Size() const noexcept { return max - min; }
};

enum class ShapeKind : std::uint8_t { Box, HexPrism, Capsule, Sphere };

// A shape in its owner's frame, in world units (the owner's scale already applied).
struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{0.0f};       // offset from the pose's position, in the pose's rotated frame
  Vec3 halfExtents{0.5f};  // Box
  float radius = 0.5f;     // HexPrism: circumradius (centre to corner); Capsule, Sphere: radius
  float height = 1.0f;     // HexPrism: thickness; Capsule: total height, tip to tip (at least 2 × radius)

  [[nodiscard]] static ShapeDesc Box(Vec3 halfExtents, Vec3 center = Vec3(0.0f)) noexcept {
    return {ShapeKind::Box, center, halfExtents, 0.0f, 0.0f};
  }
  [[nodiscard]] static ShapeDesc Hex(float circumradius, float thickness, Vec3 center = Vec3(0.0f)) noexcept {
    return {ShapeKind::HexPrism, center, Vec3(0.0f), circumradius, thickness};
  }
  [[nodiscard]] static ShapeDesc Capsule(float radius, float height, Vec3 center = Vec3(0.0f)) noexcept {
    return {ShapeKind::Capsule, center, Vec3(0.0f), radius, height};
  }
  [[nodiscard]] static ShapeDesc Sphere(float radius, Vec3 center = Vec3(0.0f)) noexcept {
    return {ShapeKind::Sphere, center, Vec3(0.0f), radius, 0.0f};
  }
};

// A shape placed in the world. One cache line: the grid's exact tests read nothing else.
struct alignas(64) WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  bool upright = true;  // local y is world y (always true for a prism; true for an unturned or yaw-only box)
  Vec3 center{0.0f};
  // Box: half extents. HexPrism: (circumradius, half thickness, apothem). Capsule: (radius, half segment,
  // radius). Sphere: (radius, 0, radius).
  Vec3 half{0.0f};
  Vec3 axisX{1.0f, 0.0f, 0.0f};  // local axes in world space, unit length
  Vec3 axisY{0.0f, 1.0f, 0.0f};
  Vec3 axisZ{0.0f, 0.0f, 1.0f};

  // Capsule, Sphere: the radius around the core; 0 for boxes and prisms.
  [[nodiscard]] float Radius() const noexcept { return IsRound() ? half.x : 0.0f; }
  [[nodiscard]] Vec3 ToLocal(Vec3 p) const noexcept {
    const Vec3 d = p - center;
    return {glm::dot(d, axisX), glm::dot(d, axisY), glm::dot(d, axisZ)};
  }
  [[nodiscard]] Vec3 DirToWorld(Vec3 v) const noexcept { return axisX * v.x + axisY * v.y + axisZ * v.z; }
  [[nodiscard]] bool IsRound() const noexcept {
    return kind == ShapeKind::Capsule || kind == ShapeKind::Sphere;
  }
  // Capsule axis end points (both the centre for a sphere).
  [[nodiscard]] Vec3 SegmentA() const noexcept { return center - axisY * half.y; }
  [[nodiscard]] Vec3 SegmentB() const noexcept { return center + axisY * half.y; }
};

[[nodiscard]] WorldShape MakeWorldShape(const ShapeDesc& desc, Vec3 position, Quat rotation) noexcept;
[[nodiscard]] Aabb ShapeBounds(const WorldShape& s) noexcept;

// Closest point of the shape's core to p (p itself when p is inside a box or prism).
[[nodiscard]] Vec3 ClosestPointOnCore(const WorldShape& s, Vec3 p) noexcept;

// True when the shape and the ball (centre, radius) share at least one point; touching counts.
// Inline: the queries run it for every collider near the ball.
[[nodiscard]] inline bool OverlapsSphere(const WorldShape& s, Vec3 centre, float radius) noexcept;
// The same answer from the closest point of the core, for every shape.
[[nodiscard]] bool OverlapsSphereExactly(const WorldShape& s, Vec3 centre, float radius) noexcept;

// OverlapsSphere's answer, and how far the ball's centre may move before that answer can change: the
// gap between the ball's surface and the shape, less a tolerance far above the tests' rounding
// (negative when the surface passes too close to the shape to tell).
struct SphereAnswer {
  bool meets = false;
  float margin = 0.0f;
};
[[nodiscard]] SphereAnswer AnswerSphere(const WorldShape& s, Vec3 centre, float radius) noexcept;

// The same answer for a caller that asks about many shapes with one ball and keeps each shape's part
// of the tolerance (ShapeScale) with it: the ball's part is worked out once (SphereProbe), and a prism
// clear of the boundary is answered inline. Close to it, the answer above.
struct SphereProbe {
  Vec3 centre{0.0f};
  float radius = 0.0f;
  float scale = 0.0f;  // the ball's part of the tolerance: the radius and the centre's magnitudes

  [[nodiscard]] static SphereProbe Of(Vec3 centre, float radius) noexcept {
    return {centre, radius, radius + std::abs(centre.x) + std::abs(centre.y) + std::abs(centre.z)};
  }
};
// The shape's part of the tolerance: 1 and the magnitudes of its centre and half sizes.
[[nodiscard]] inline float ShapeScale(const WorldShape& s) noexcept {
  return 1.0f + std::abs(s.center.x) + std::abs(s.center.y) + std::abs(s.center.z) + std::abs(s.half.x) +
         std::abs(s.half.y) + std::abs(s.half.z);
}
[[nodiscard]] inline SphereAnswer AnswerSphere(const WorldShape& s, float shapeScale,
                                               const SphereProbe& ball) noexcept;

// True when the two shapes share at least one point; touching counts.
[[nodiscard]] bool Overlaps(const WorldShape& a, const WorldShape& b) noexcept;

// Nearest approach between a vertical segment (mid ± (0, halfLength, 0)) and a shape's core.
struct SegmentContact {
  float distance = 0.0f;  // 0 when the segment pierces the core
  Vec3 normal{0.0f, 1.0f,
              0.0f};  // unit, from the shape towards the segment; when pierced, the shortest way out
  Vec3 support{0.0f, 1.0f, 0.0f};  // the shape's face that holds the nearest point (the topmost one on an
                                   // edge of a top face); the normal itself for round shapes
};
[[nodiscard]] SegmentContact VerticalSegmentContact(const WorldShape& s, Vec3 mid, float halfLength) noexcept;

// How close a sweep must come before it counts as contact. Small against the skin widths a mover uses.
inline constexpr float kContactTolerance = 1e-4f;

struct ShapeSweepHit {
  float t = 1.0f;  // fraction of the motion that can be made: the gap is then in (0, kContactTolerance]
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec3 support{0.0f, 1.0f, 0.0f};
};

// Sweeps an upright capsule (centre `from`, half segment `halfSegment`, radius `radius`) along `delta`
// against shape `s`, continuously (conservative advancement: no step is ever long enough to pass through).
// Returns true with the first contact before `tMax`. A capsule already within the tolerance of the
// shape hits at t = 0 only if the motion goes into it; moving along or away from it is free (the shapes
// are convex, so that can never lead inside).
[[nodiscard]] bool SweepUprightCapsule(const WorldShape& s, Vec3 from, float halfSegment, float radius,
                                       Vec3 delta, float tMax, ShapeSweepHit& out) noexcept;

inline bool OverlapsSphere(const WorldShape& s, Vec3 centre, float radius) noexcept {
  if (s.kind == ShapeKind::HexPrism) {
    // A prism's hexagon lies between its inner circle (the apothem) and its outer one (the
    // circumradius), so the horizontal distance is known to within that ring without the closest
    // point. Only balls whose surface passes within a hair of the ring go on to the exact test, which
    // keeps every answer the exact test would give.
    const Vec3 d = centre - s.center;
    const float dy = std::max(0.0f, std::abs(d.y) - s.half.y);
    const float rho = std::sqrt(d.x * d.x + d.z * d.z);
    const float scale = 1.0f + radius + std::abs(d.x) + std::abs(d.y) + std::abs(d.z) + std::abs(s.center.x) +
                        std::abs(s.center.y) + std::abs(s.center.z);
    const float tol = 1e-4f * scale;
    const float atLeast = std::max(0.0f, rho - s.half.x);
    if (atLeast * atLeast + dy * dy > (radius + tol) * (radius + tol)) return false;
    const float atMost = std::max(0.0f, rho - s.half.z);
    if (radius > tol && atMost * atMost + dy * dy < (radius - tol) * (radius - tol)) return true;
  }
  return OverlapsSphereExactly(s, centre, radius);
}

// An upright prism lies between the cylinders through its side middles (the apothem) and through
// its corners (the circumradius), cut at its top and bottom: a point's distances to those two solids.
struct PrismRingDistances {
  float toOuter = 0.0f;  // at most the gap to the prism
  float toInner = 0.0f;  // at least the gap
};
[[nodiscard]] inline PrismRingDistances DistancesToPrismRing(const WorldShape& s, Vec3 point) noexcept {
  const Vec3 d = point - s.center;
  const float rho = std::sqrt(d.x * d.x + d.z * d.z);
  const float dy = std::max(0.0f, std::abs(d.y) - s.half.y);
  const float outX = std::max(0.0f, rho - s.half.x), inX = std::max(0.0f, rho - s.half.z);
  return {std::sqrt(outX * outX + dy * dy), std::sqrt(inX * inX + dy * dy)};
}

inline SphereAnswer AnswerSphere(const WorldShape& s, float shapeScale, const SphereProbe& ball) noexcept {
  if (s.kind == ShapeKind::HexPrism) {
    // Between the cylinders through the side middles and through the corners, as the answer above
    // takes it, with the same tolerance summed in another order (far above either's rounding).
    const float radius = ball.radius;
    const float tol = 1e-4f * (shapeScale + ball.scale);
    const PrismRingDistances ring = DistancesToPrismRing(s, ball.centre);
    if (ring.toInner < radius - tol) return {true, radius - tol - ring.toInner};
    if (ring.toOuter > radius + tol) return {false, ring.toOuter - radius - tol};
  }
  return AnswerSphere(s, ball.centre, ball.radius);
}

}  // namespace crumble
