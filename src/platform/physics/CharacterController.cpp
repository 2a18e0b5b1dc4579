/*
 * Feeds a mover in the physics world from this component's fields and the object's transform, and
 * writes each move's result back. Settings derives the scaled sizes shared by the shape,
 * registration and pose updates. Move refreshes after outside transform changes, then sweeps, then
 * sets the transform.
 */
#include "platform/physics/CharacterController.h"

#include <cmath>
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"

namespace crumble {

MoverSettings CharacterController::Settings() const {
  const Vec3 s = glm::abs(transform().lossyScale());
  MoverSettings m;
  m.radius = radius_ * std::fmax(s.x, s.z);
  m.height = std::fmax(height_ * s.y, 2.0f * m.radius);
  m.skinWidth = skinWidth_;
  m.stepOffset = stepOffset_;
  m.slopeLimit = slopeLimit_;
  m.collisionMask = collisionMask_;
  return m;
}

// The scale argument is ignored because Settings reads the transform itself.
ShapeDesc CharacterController::ShapeFor(Vec3) const {
  const MoverSettings m = Settings();
  return ShapeDesc::Capsule(m.radius, m.height);
}

ColliderId CharacterController::AddTo(PhysicsWorld& world) {
  MoverDesc d;
  d.settings = Settings();
  d.position = WorldCenter();
  d.layer = gameObject().layer();
  d.owner = OwnerTag();
  d.user = UserTag();
  return world.AddMover(d);
}

void CharacterController::PushPose(PhysicsWorld& world) {
  world.SetMoverSettings(id(), Settings());
  world.SetPose(id(), WorldCenter(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

CollisionFlags CharacterController::Move(Vec3 motion) {
  Physics* p = physics();
  // flags_ keeps the previous move's result here.
  if (!p) return CollisionFlags::None;
  if (TransformMoved()) Refresh();  // moved by other means since: start from there
  PhysicsWorld& core = p->core();
  // The mover's position is the capsule's centre, not the object's origin: with the centre 1 above
  // the origin, a mover ending at y 3 puts the object at y 2.
  const Vec3 offset = WorldCenter() - transform().position();
  flags_ = core.Move(id(), motion);
  transform().SetPosition(core.MoverPosition(id()) - offset);
  // Keeps the position just written from counting as an outside change at the next Move.
  MarkSynced();
  return flags_;
}

void CharacterController::SetHeight(float height) {
  height_ = height;
  Refresh();
}
void CharacterController::SetRadius(float radius) {
  radius_ = radius;
  Refresh();
}
void CharacterController::SetSkinWidth(float skinWidth) {
  skinWidth_ = skinWidth;
  Refresh();
}
void CharacterController::SetStepOffset(float stepOffset) {
  stepOffset_ = stepOffset;
  Refresh();
}
void CharacterController::SetSlopeLimit(float degrees) {
  slopeLimit_ = degrees;
  Refresh();
}
void CharacterController::SetCollisionMask(std::uint32_t mask) {
  collisionMask_ = mask;
  Refresh();
}

}  // namespace crumble
