/*
 * Ties a component's life on an object to an entry in the physics core. Enabling registers the
 * collider, which calls AddTo to describe it; disabling takes it out. While it is in the world,
 * physics_ is set and changes reach the core in two ways: setters push at once, and transform
 * changes queue the collider for the next sync. The stored transform version tells whether the
 * core's pose is out of date.
 */
#include "platform/physics/Collider.h"

#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"

namespace crumble {

void Collider::OnEnable() {
  // An object already asked to be destroyed does not come back into the world.
  if (gameObject().destroyPending()) return;
  Physics::Of(world()).Register(*this);
}

void Collider::OnDisable() {
  // Null when OnEnable turned back, so there is nothing to undo.
  if (physics_) physics_->Unregister(*this);
}

void Collider::OnWatchedChange() noexcept {
  if (physics_ && !queued_) physics_->Queue(*this);
}

void Collider::SetTrigger(bool isTrigger) {
  isTrigger_ = isTrigger;
  // Pushed directly because a sync compares only the transform version and the layer, and would
  // miss this.
  if (physics_) physics_->core().SetTrigger(id_, isTrigger);
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  Refresh();
}

Vec3 Collider::WorldCenter() const {
  return transform().TransformPoint(center_);
}

ColliderId Collider::AddTo(PhysicsWorld& world) {
  ColliderDesc d;
  d.shape = ShapeFor(transform().lossyScale());
  d.position = WorldCenter();
  d.rotation = transform().rotation() * ShapeTurn();
  d.layer = gameObject().layer();
  d.isTrigger = isTrigger_;
  // Counts this collider towards its object's owner entry, so it must run once per entry into the
  // world; Unregister gives the count back.
  d.owner = OwnerTag();
  d.user = UserTag();
  return world.Add(d);
}

void Collider::PushPose(PhysicsWorld& world) {
  // The shape goes separately because SetPose returns early on an unchanged pose, and a change of
  // scale alone must still arrive.
  world.SetShape(id_, ShapeFor(transform().lossyScale()));
  world.SetPose(id_, WorldCenter(), transform().rotation() * ShapeTurn());
}

void Collider::Refresh() {
  // Outside the world nothing is lost: AddTo reads the current settings on entry.
  if (!physics_) return;
  syncedVersion_ = transform().version();
  PushPose(physics_->core());
}

void Collider::MarkSynced() noexcept {
  syncedVersion_ = transform().version();
}

std::uint32_t Collider::OwnerTag() {
  return physics_->OwnerOf(gameObject());
}

std::uint64_t Collider::UserTag() const noexcept {
  // ColliderOf casts the number straight back to Collider*, so it must be made from exactly that
  // pointer type.
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(static_cast<const Collider*>(this)));
}

bool Collider::TransformMoved() const noexcept {
  return transform().version() != syncedVersion_;
}

Aabb Collider::bounds() const {
  if (physics_) {
    // Where the object is now, even if it moved since the last step.
    if (transform().version() != syncedVersion_) physics_->Sync(const_cast<Collider&>(*this));
    return physics_->core().Bounds(id_);
  }
  const WorldShape s =
      MakeWorldShape(ShapeFor(transform().lossyScale()), WorldCenter(), transform().rotation() * ShapeTurn());
  return ShapeBounds(s);
}

}  // namespace crumble
