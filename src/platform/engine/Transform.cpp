#include "platform/engine/Transform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace crumble {
namespace {
std::uint64_t NextVersion() noexcept {
  static std::uint64_t counter = 1;
  return ++counter;
}

// A value set again bit for bit changes nothing: the placement, its version and the watchers stay
// as they are (characters face the same way step after step). Bits, not ==, so that a zero changing
// its sign still counts as a change.
template <class T>
bool SameBits(const T& a, const T& b) noexcept {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Transform::MarkDirty(Change change) noexcept {
  dirty_ = true;
  inverseStale_ = true;
  positionStale_ = true;
  // A move keeps the world turn and the matrix's first three columns (but for the signs of their
  // zeros, which no position made from them shows); a turn, a scale or a new parent does not.
  if (change != Change::Moved) {
    linearStale_ = true;
    if (change != Change::Scaled) rotationStale_ = true;
  }
  version_ = NextVersion();
  NotifyWatchers();
  for (Transform* c : children_) c->MarkDirty(change);
}

void Transform::AddWatcher(TransformWatcher& watcher) noexcept {
  CRUMBLE_ASSERT(!watcher.nextWatcher_ && watchers_ != &watcher, "a transform watcher was added twice");
  watcher.nextWatcher_ = watchers_;
  watchers_ = &watcher;
}

void Transform::RemoveWatcher(TransformWatcher& watcher) noexcept {
  for (TransformWatcher** link = &watchers_; *link; link = &(*link)->nextWatcher_) {
    if (*link == &watcher) {
      *link = watcher.nextWatcher_;
      watcher.nextWatcher_ = nullptr;
      return;
    }
  }
}

void Transform::SetLocalPosition(Vec3 p) noexcept {
  if (SameBits(localPosition_, p)) return;
  localPosition_ = p;
  MarkDirty(Change::Moved);
}
void Transform::SetLocalRotation(Quat q) noexcept {
  const Quat n = glm::normalize(q);
  if (SameBits(localRotation_, n)) return;
  localRotation_ = n;
  MarkDirty(Change::Turned);
}
void Transform::SetLocalScale(Vec3 s) noexcept {
  if (SameBits(localScale_, s)) return;
  localScale_ = s;
  MarkDirty(Change::Scaled);
}

const Mat4& Transform::localToWorld() const noexcept {
  if (dirty_) {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
    linearStale_ = false;
  }
  return world_;
}

void Transform::WorkOutPosition() const noexcept {
  // The last column of parent · translate · rotate · scale, the same sums in the same order as the
  // matrices' products work it out. The local matrix's last column is the local position with its
  // zeros made positive, whatever the turn and the scale; the parent's last column is its position,
  // never a negative zero, so the signs of the zeros in its other columns never reach the sum: a
  // parent that has only moved since its matrix was made lends those columns as they are.
  const Transform& p = *parent_;
  if (p.dirty_ && p.linearStale_) (void)p.localToWorld();
  const Vec3 local = localPosition_ + Vec3(0.0f);
  const Vec3 origin = p.position() + Vec3(0.0f);  // a root's position is its raw local one
  worldPosition_ =
      Vec3(p.world_[0]) * local.x + Vec3(p.world_[1]) * local.y + Vec3(p.world_[2]) * local.z + origin;
  positionStale_ = false;
}

const Mat4& Transform::worldToLocal() const noexcept {
  if (inverseStale_ || dirty_) {
    worldInverse_ = glm::inverse(localToWorld());
    inverseStale_ = false;
  }
  return worldInverse_;
}

Quat Transform::rotation() const noexcept {
  if (!parent_) return localRotation_;
  if (rotationStale_) {
    worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    rotationStale_ = false;
  }
  return worldRotation_;
}

Vec3 Transform::lossyScale() const noexcept {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(Vec3 p) noexcept {
  SetLocalPosition(parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(Quat q) noexcept {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Transform::TransformPoint(Vec3 local) const noexcept {
  // The origin (a collider with no offset) is the matrix's last column, its zeros made positive: the
  // position, with no matrix made.
  if (local == Vec3(0.0f)) return position() + Vec3(0.0f);
  return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const noexcept {
  return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

void Transform::LookAt(Vec3 target, Vec3 up) noexcept {
  const Vec3 dir = target - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, up));
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) noexcept {
  if (glm::dot(axis, axis) < 1e-12f) return;
  const Quat delta = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * delta);
  else
    SetRotation(delta * rotation());
}

Transform& Transform::root() noexcept {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::Find(std::string_view name) const noexcept {
  for (Transform* c : children_)
    if (c->owner_.name() == name) return c;
  return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const noexcept {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::DetachFromParent() noexcept {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
  rotationStale_ = true;  // no longer the parent's turn and its own
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  CRUMBLE_ASSERT(!parent || !parent->IsChildOf(*this), "an object cannot become a child of its own subtree");
  if (parent == parent_) return;
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      localPosition_ = Vec3(parent->worldToLocal() * Vec4(worldPos, 1.0f));
      localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * worldRot);
      const Vec3 ps = parent->lossyScale();
      localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                         ps.z != 0 ? worldScale.z / ps.z : 0);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  MarkDirty(Change::Reparented);
  owner_.OnParentChanged();
}

}  // namespace crumble
