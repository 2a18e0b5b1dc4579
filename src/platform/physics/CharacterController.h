// CharacterController: the character mover as a component. An upright capsule that moves only by
// Move: collide-and-slide along tiles, walls and other characters, stepping onto ledges lower than
// stepOffset, treating slopes steeper than slopeLimit as walls (rules: CharacterMover.h). isGrounded
// tells whether the last Move touched ground below.
//
// Units: world units and degrees. height (tip to tip) and radius are in the object's local units and
// follow its scale (the radius the larger of x and z, the height y); center is a local offset;
// skinWidth, stepOffset and slopeLimit are taken as they are. The capsule never turns with the object.
// It is a collider too: triggers see it (without its skin), other movers collide with it. Colliders on
// its own object neither stop it nor touch it.
// Moving the object's transform by other means teleports the capsule there before the next move.
#pragma once

#include <cstdint>

#include "platform/physics/Collider.h"

namespace crumble {

class CharacterController : public Collider {
 public:
  // Moves by `motion` (world units) with collisions; returns what the move touched. Does nothing when
  // the controller is not in the world (disabled or inactive).
  CollisionFlags Move(Vec3 motion);
  [[nodiscard]] bool isGrounded() const noexcept { return HasFlag(flags_, CollisionFlags::Below); }
  [[nodiscard]] CollisionFlags collisionFlags() const noexcept { return flags_; }

  [[nodiscard]] float height() const noexcept { return height_; }
  void SetHeight(float height);
  [[nodiscard]] float radius() const noexcept { return radius_; }
  void SetRadius(float radius);
  [[nodiscard]] float skinWidth() const noexcept { return skinWidth_; }
  void SetSkinWidth(float skinWidth);
  [[nodiscard]] float stepOffset() const noexcept { return stepOffset_; }
  void SetStepOffset(float stepOffset);
  [[nodiscard]] float slopeLimit() const noexcept { return slopeLimit_; }
  void SetSlopeLimit(float degrees);
  // The layers whose solid colliders stop the character (all by default).
  [[nodiscard]] std::uint32_t collisionMask() const noexcept { return collisionMask_; }
  void SetCollisionMask(std::uint32_t mask);

 protected:
  [[nodiscard]] ShapeDesc ShapeFor(Vec3 lossyScale) const override;
  [[nodiscard]] ColliderId AddTo(PhysicsWorld& world) override;
  void PushPose(PhysicsWorld& world) override;

 private:
  [[nodiscard]] MoverSettings Settings() const;

  float height_ = 2.0f;
  float radius_ = 0.5f;
  float skinWidth_ = 0.08f;
  float stepOffset_ = 0.3f;
  float slopeLimit_ = 45.0f;
  std::uint32_t collisionMask_ = ~0u;
  CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace crumble
