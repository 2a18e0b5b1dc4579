// Transform: where an object is, relative to its parent, and the object tree itself.
//
// Units: world units; rotations are unit quaternions, angles given in degrees. The world placement
// (its matrix, that matrix's inverse, the world rotation and the world position) is cached and
// recomputed lazily after any change to this transform or an ancestor. The world position is worked
// out alone when only it is asked for (a moving character's, every step), to the same bits as the
// matrix's last column would hold.
// version() changes whenever the world placement may have changed (physics uses it to resync); a
// local value set to what it already is, bit for bit, changes nothing and tells no one.
// Watchers (TransformWatcher) hear of every such change, and of the object's layer changing or its
// destruction being asked, so that a service keeping copies of placements touches only what changed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace crumble {

class GameObject;

enum class Space : std::uint8_t { Self, World };

// Told when a watched object's world placement may have changed (its own or an ancestor's), its
// layer was set or its destruction was asked. Called in the middle of the change: note it, look later.
class TransformWatcher {
 public:
  virtual void OnWatchedChange() noexcept = 0;

 protected:
  TransformWatcher() = default;
  ~TransformWatcher() = default;
  TransformWatcher(const TransformWatcher&) = delete;
  TransformWatcher& operator=(const TransformWatcher&) = delete;

 private:
  friend class Transform;
  TransformWatcher* nextWatcher_ = nullptr;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) noexcept : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] GameObject& gameObject() const noexcept { return owner_; }

  // ---- local placement (relative to the parent)
  [[nodiscard]] Vec3 localPosition() const noexcept { return localPosition_; }
  [[nodiscard]] Quat localRotation() const noexcept { return localRotation_; }
  [[nodiscard]] Vec3 localScale() const noexcept { return localScale_; }
  void SetLocalPosition(Vec3 p) noexcept;
  void SetLocalRotation(Quat q) noexcept;
  void SetLocalScale(Vec3 s) noexcept;
  void SetLocalEulerAngles(Vec3 degrees) noexcept { SetLocalRotation(QuatFromEulerDegrees(degrees)); }

  // ---- world placement
  // Inline for the placement already worked out: the common case, asked many times a frame.
  [[nodiscard]] Vec3 position() const noexcept {
    if (!parent_) return localPosition_;
    if (!dirty_) return Vec3(world_[3]);
    if (positionStale_) WorkOutPosition();
    return worldPosition_;
  }
  [[nodiscard]] Quat rotation() const noexcept;
  [[nodiscard]] Vec3 lossyScale() const noexcept;
  void SetPosition(Vec3 p) noexcept;
  void SetRotation(Quat q) noexcept;
  [[nodiscard]] const Mat4& localToWorld() const noexcept;

  [[nodiscard]] Vec3 forward() const noexcept { return rotation() * kWorldForward; }
  [[nodiscard]] Vec3 right() const noexcept { return rotation() * kWorldRight; }
  [[nodiscard]] Vec3 up() const noexcept { return rotation() * kWorldUp; }

  [[nodiscard]] Vec3 TransformPoint(Vec3 local) const noexcept;
  [[nodiscard]] Vec3 InverseTransformPoint(Vec3 world) const noexcept;
  [[nodiscard]] Vec3 TransformDirection(Vec3 local) const noexcept { return rotation() * local; }

  // Turns the object so that its forward points at `target`, its up as close to `up` as it can be.
  void LookAt(Vec3 target, Vec3 up = kWorldUp) noexcept;
  // Rotates by `degrees` about `axis`, the axis taken in the object's own frame (Self) or the world's.
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self) noexcept;
  void Translate(Vec3 worldDelta) noexcept { SetPosition(position() + worldDelta); }

  // ---- the tree
  [[nodiscard]] Transform* parent() const noexcept { return parent_; }
  [[nodiscard]] Transform& root() noexcept;
  [[nodiscard]] std::size_t childCount() const noexcept { return children_.size(); }
  [[nodiscard]] Transform& GetChild(std::size_t i) const noexcept { return *children_[i]; }
  [[nodiscard]] const std::vector<Transform*>& children() const noexcept { return children_; }
  // The direct child with this object name, or null.
  [[nodiscard]] Transform* Find(std::string_view name) const noexcept;
  [[nodiscard]] bool IsChildOf(const Transform& ancestor) const noexcept;
  // Moves this object under `parent` (null: the scene root). With worldPositionStays the object keeps
  // its world placement; without it, it keeps its local values. Activity follows the new parent.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  [[nodiscard]] std::uint64_t version() const noexcept { return version_; }

  // ---- watchers (not owned; a watcher is removed before it or this transform goes)
  void AddWatcher(TransformWatcher& watcher) noexcept;
  void RemoveWatcher(TransformWatcher& watcher) noexcept;
  // Tells every watcher that something it keeps a copy of may have changed.
  void NotifyWatchers() const noexcept {
    for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->OnWatchedChange();
  }

 private:
  friend class GameObject;
  friend class World;
  enum class Change : std::uint8_t { Moved, Turned, Scaled, Reparented };
  void MarkDirty(Change change) noexcept;
  void DetachFromParent() noexcept;
  // The inverse of localToWorld(): what placing a child at a world position asks for.
  [[nodiscard]] const Mat4& worldToLocal() const noexcept;
  // The world position while the matrix is out of date (a child's, parent_ set).
  void WorkOutPosition() const noexcept;

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable Mat4 worldInverse_{1.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 worldPosition_{0.0f};
  mutable bool dirty_ = true;
  mutable bool positionStale_ = true;
  mutable bool linearStale_ = true;  // the matrix's first three columns are out of date too
  mutable bool inverseStale_ = true;
  mutable bool rotationStale_ = true;
  std::uint64_t version_ = 1;
  TransformWatcher* watchers_ = nullptr;  // an intrusive list, most recently added first
};

}  // namespace crumble
