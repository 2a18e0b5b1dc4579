// Collider: the base of the collider components (BoxCollider, HexCollider, CapsuleCollider,
// SphereCollider, CharacterController). It puts its shape into the world's physics (Physics.h) while it is
// enabled on an active object, and takes it out at once when the object is deactivated or destroyed.
//
// Units: world units; sizes are in the object's local units and follow its scale. The collider follows
// its object's transform: moves are picked up at the physics step (and before queries).
// Layer: the object's layer. Solid or trigger: isTrigger.
// Not here: the shapes' geometry (Shapes.h), contacts and queries (Physics.h).
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsWorld.h"

namespace crumble {

class Physics;

class Collider : public Component, private TransformWatcher {
 public:
  [[nodiscard]] bool isTrigger() const noexcept { return isTrigger_; }
  void SetTrigger(bool isTrigger);
  // Offset of the shape from the object's origin, in the object's local frame.
  [[nodiscard]] Vec3 center() const noexcept { return center_; }
  void SetCenter(Vec3 center);

  // World-space axis-aligned bounds of the shape where the object is now.
  [[nodiscard]] Aabb bounds() const;
  // True while the collider is in the world (enabled, on an active object that is not being destroyed).
  [[nodiscard]] bool inWorld() const noexcept { return physics_ != nullptr; }
  [[nodiscard]] ColliderId id() const noexcept { return id_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The shape for an object of this world scale, centred on the object's origin (centre offset excluded).
  [[nodiscard]] virtual ShapeDesc ShapeFor(Vec3 lossyScale) const = 0;
  // The turn applied on top of the object's rotation (a capsule lying along x or z).
  [[nodiscard]] virtual Quat ShapeTurn() const noexcept { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }
  // Pushes changed settings into the world (called by the setters).
  void Refresh();
  // Where the shape's centre is now.
  [[nodiscard]] Vec3 WorldCenter() const;

  // Movers enter the world differently; the rest is shared.
  [[nodiscard]] virtual ColliderId AddTo(PhysicsWorld& world);
  virtual void PushPose(PhysicsWorld& world);
  // Notes that the collider moved its own transform (CharacterController), so it is not resynced.
  void MarkSynced() noexcept;
  // The transform changed since the world last saw it.
  [[nodiscard]] bool TransformMoved() const noexcept;
  [[nodiscard]] Physics* physics() const noexcept { return physics_; }
  // What AddTo gives the core: this object's owner tag (its colliders never touch each other) and the
  // way back from the core to this component.
  [[nodiscard]] std::uint32_t OwnerTag();
  [[nodiscard]] std::uint64_t UserTag() const noexcept;

 private:
  friend class Physics;
  // Its object moved, changed layer or is being destroyed: the next sync looks at this collider.
  void OnWatchedChange() noexcept override;

  Physics* physics_ = nullptr;  // set while in the world
  ColliderId id_;
  std::size_t registryIndex_ = 0;
  bool queued_ = false;  // on the physics' list of colliders to look at
  std::uint64_t syncedVersion_ = 0;
  int syncedLayer_ = -1;
  bool isTrigger_ = false;
  Vec3 center_{0.0f};
};

}  // namespace crumble
