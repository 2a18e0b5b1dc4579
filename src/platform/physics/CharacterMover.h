// The character mover's rules: collide-and-slide of an upright capsule, stepping up ledges, slope limit,
// and the collision flags that say what the last move touched.
//
// Units: world units and degrees (slopeLimit). The capsule is always upright; `position` is its centre.
// The rules are written once, over any "sweeper" that answers one question: how far can the mover's
// capsule (radius + skin width) travel from a point along a motion before it touches something solid,
// and what does it touch. PhysicsWorld supplies the sweeper over its own shapes; the physics benchmark
// supplies one over another engine, so that both do exactly the same sweeps.
//
// Behaviour:
// - A move slides along what it hits, up to kMaxSlides sweeps, never turning back against its own
//   horizontal direction (unless gravity slides it down a steep face or off a rim). Sweeps are
//   continuous: no motion is long enough to pass through anything.
// - The capsule keeps a gap of `skinWidth` between itself and solid surfaces.
// - A surface is walkable when its slope is at most `slopeLimit`. On walkable ground the fall stops and
//   walking follows the surface (up and down slopes at full horizontal speed). A grounded mover walking into
//   something too steep first tries a step: up by `stepOffset`, forward, then down again; the step is taken
//   when it lands on the walkable top of a ledge whose top is less than `stepOffset` above the mover's feet.
//   Up there the step slides along what it meets (another character at the mover's shoulder), so such a
//   body takes away only the part of the step that runs into it.
// - A mover resting on the rim of a walkable top stays there (gravity does not roll it off a tile edge);
//   it leaves the rim by walking off it, or onto the top by a step. Only a rim it could step onto holds
//   it (the contact less than `stepOffset` above its feet): one caught higher up its side, as when it
//   drops past a tile, it slides off.
// - Below is set when the move touched something under the capsule's lower hemisphere centre, Above for
//   something over the upper one, Sides for anything in between. Grounded means Below.
// Not here: bodies, the grid, triggers (PhysicsWorld).
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/engine/Math.h"

namespace crumble {

enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

[[nodiscard]] constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) noexcept {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) noexcept {
  return a = a | b;
}
[[nodiscard]] constexpr bool HasFlag(CollisionFlags set, CollisionFlags bit) noexcept {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(bit)) != 0;
}

struct MoverSettings {
  float height = 2.0f;  // tip to tip, at least 2 × radius
  float radius = 0.5f;
  float skinWidth = 0.08f;            // gap kept between the capsule and solid surfaces
  float stepOffset = 0.3f;            // ledges whose top is less than this above the feet are stepped onto
  float slopeLimit = 45.0f;           // degrees from level; steeper surfaces act as walls
  std::uint32_t collisionMask = ~0u;  // the layers whose solid colliders stop the mover

  [[nodiscard]] float HalfSegment() const noexcept { return std::fmax(0.0f, height * 0.5f - radius); }
  [[nodiscard]] float ShellRadius() const noexcept { return radius + skinWidth; }

  friend bool operator==(const MoverSettings&, const MoverSettings&) noexcept = default;
};

// What a sweep touched. Moving by delta × t is safe (it leaves a gap of at most the contact tolerance).
struct MoverHit {
  float t = 1.0f;
  Vec3 normal{0.0f, 1.0f, 0.0f};   // contact normal, unit, from the obstacle towards the mover
  Vec3 support{0.0f, 1.0f, 0.0f};  // normal of the obstacle's face holding the contact (topmost on an edge)
};

struct MoveResult {
  Vec3 position{0.0f};
  CollisionFlags flags = CollisionFlags::None;
};

namespace mover_detail {

inline constexpr int kMaxSlides = 4;
inline constexpr float kMinMove = 1e-5f;
// Contact normals with more upward lean than this touch the lower hemisphere (Below).
inline constexpr float kFloorY = 1e-3f;
// A rim holds the mover only this far within the step offset, so that a step from there never fails
// by a rounding of the contact height.
inline constexpr float kRimMargin = 1e-3f;

[[nodiscard]] inline bool HorizontalUnit(Vec3 n, Vec3& w) noexcept {
  const float len2 = n.x * n.x + n.z * n.z;
  if (len2 < 1e-12f) return false;
  const float inv = 1.0f / std::sqrt(len2);
  w = Vec3(n.x * inv, 0.0f, n.z * inv);
  return true;
}

// Up by the step offset (less under a ceiling), ahead by `ahead`, then down as far as it went up.
// `wall` is the horizontal normal of the face stepped over (pointing back at the mover).
template <class Sweeper>
bool TryStep(Sweeper& sweep, const MoverSettings& s, float cosSlope, Vec3 pos, Vec3 ahead, Vec3 wall,
             Vec3& landed) noexcept {
  MoverHit hit;
  float lift = s.stepOffset;
  if (sweep(pos, Vec3(0.0f, lift, 0.0f), hit)) lift *= hit.t;
  if (lift < kMinMove) return false;
  const Vec3 raised = pos + Vec3(0.0f, lift, 0.0f);
  // Forward up there, sliding on along what it meets (another character at the mover's shoulder) for
  // as long as the rest still leads over the face.
  Vec3 forward = raised;
  Vec3 rest = ahead;
  for (int i = 0; i < 2; ++i) {
    if (!sweep(forward, rest, hit)) {
      forward += rest;
      break;
    }
    forward += rest * hit.t;
    rest *= 1.0f - hit.t;
    Vec3 side;
    if (!HorizontalUnit(hit.normal, side)) break;
    const float into = glm::dot(rest, side);
    if (into < 0.0f) rest -= side * into;
    if (glm::dot(rest, wall) > -kMinMove) break;
  }
  if (glm::length(forward - raised) < kMinMove) return false;  // blocked up there too: a wall, not a ledge
  const Vec3 down(0.0f, -lift, 0.0f);
  if (!sweep(forward, down, hit)) return false;  // nothing to stand on within the step
  if (hit.support.y < cosSlope || hit.normal.y <= kFloorY) return false;
  landed = forward + down * hit.t;
  // The rounded bottom can come to rest on the rim of a ledge higher than the step: measure the ledge at
  // the contact point, from the ground the mover stood on (the bottom of its skin).
  const float contactY = landed.y - s.HalfSegment() - hit.normal.y * s.ShellRadius();
  const float groundY = pos.y - s.HalfSegment() - s.ShellRadius();
  return contactY - groundY < s.stepOffset;
}

}  // namespace mover_detail

// Moves the capsule centred at `start` by `delta` (world units) with collisions. `wasGrounded` is the
// result of the mover's previous move (stepping needs ground under the feet).
// Sweeper: bool(Vec3 from, Vec3 delta, MoverHit& hit), true with the first contact of the mover's
// capsule grown by its skin width.
template <class Sweeper>
[[nodiscard]] MoveResult MoveCharacter(Sweeper&& sweep, const MoverSettings& s, Vec3 start, Vec3 delta,
                                       bool wasGrounded) noexcept {
  using namespace mover_detail;
  const float cosSlope = std::cos(glm::radians(s.slopeLimit));
  const Vec3 wanted(delta.x, 0.0f, delta.z);
  Vec3 pos = start;
  Vec3 remaining = delta;
  CollisionFlags flags = CollisionFlags::None;
  bool grounded = wasGrounded;
  bool stepTried = false;
  bool slid = false;  // gravity has slid the mover down a face or off a rim
  for (int i = 0; i < kMaxSlides; ++i) {
    if (glm::dot(remaining, remaining) < kMinMove * kMinMove) break;
    MoverHit hit;
    if (!sweep(pos, remaining, hit)) {
      pos += remaining;
      break;
    }
    pos += remaining * hit.t;
    remaining *= 1.0f - hit.t;
    const Vec3 n = hit.normal;
    if (n.y > kFloorY) {
      flags |= CollisionFlags::Below;
      grounded = true;
    } else if (n.y < -kFloorY) {
      flags |= CollisionFlags::Above;
    } else {
      flags |= CollisionFlags::Sides;
    }
    const bool walkable = n.y >= cosSlope;
    Vec3 h(remaining.x, 0.0f, remaining.z);
    Vec3 w;
    const bool hasWall = HorizontalUnit(n, w);
    if (!walkable && n.y >= -kFloorY && hasWall && !stepTried && s.stepOffset > 0.0f && grounded &&
        glm::dot(h, w) < 0.0f) {
      stepTried = true;
      Vec3 landed;
      if (TryStep(sweep, s, cosSlope, pos, h, w, landed)) {
        pos = landed;
        flags |= CollisionFlags::Below;
        break;
      }
    }
    if (n.y > kFloorY && walkable) {
      // Ground: the fall stops here, and walking follows the surface, keeping its horizontal reach.
      const float lift = -glm::dot(h, n) / n.y;
      remaining = Vec3(h.x, std::fmax(remaining.y, 0.0f) + lift, h.z);
    } else if (n.y > kFloorY && hasWall) {
      // Too steep to climb: a wall for the horizontal part of the motion.
      const float into = glm::dot(h, w);
      if (into < 0.0f) h -= w * into;
      float v = remaining.y;
      if (v < 0.0f) {
        // The height of the contact above the feet: a rim higher than a step would hold the mover where
        // it can neither climb on (the step is refused) nor drop off.
        const float rimAboveFeet = s.ShellRadius() * (1.0f - n.y);
        if (hit.support.y >= cosSlope && rimAboveFeet < s.stepOffset - kRimMargin) {
          v = 0.0f;  // resting on the rim of a walkable top
        } else {
          // Slide down the steep face, or off the rim. Gravity does this, not the walk: it may carry
          // the mover back against its own direction.
          if (h.x * wanted.x + h.z * wanted.z < 0.0f) h = Vec3(0.0f);
          h += Vec3(n.x, 0.0f, n.z) * (-v * n.y);
          v -= v * n.y * n.y;
          slid = true;
        }
      }
      remaining = Vec3(h.x, v, h.z);
    } else {
      // Walls and ceilings: slide along them.
      const float into = glm::dot(remaining, n);
      if (into < 0.0f) remaining -= n * into;
    }
    if (!slid && remaining.x * wanted.x + remaining.z * wanted.z < 0.0f) {
      remaining.x = 0.0f;
      remaining.z = 0.0f;
    }
  }
  return {pos, flags};
}

}  // namespace crumble
