/*
 * Keeps a registry of collider components beside the physics core and turns the core's answers
 * back into components. Between Register and Unregister, a collider whose object changes waits on
 * a queue, which SyncTransforms empties at each step or before a query in a frame not yet synced.
 * Step syncs, lets the core find contacts, then delivers the events. Answers pass through Resolve
 * or FromUser, which leave out colliders whose objects wait to be destroyed.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <memory>

#include "platform/engine/Assert.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace crumble {

Physics::Physics(World& world) : world_(world) {}

Physics& Physics::Of(World& world) {
  if (Physics* p = world.Service<Physics>()) return *p;
  Physics& p = world.AddService(std::make_unique<Physics>(world));
  // Added only when the service is created, so the world's physics is not stepped twice per stage.
  world.AddStageCallback(Stage::Physics, [&p] { p.Step(); });
  return p;
}

// ---- registry

std::uint32_t Physics::OwnerOf(const GameObject& object) {
  // Colliders on one object share an id: the first takes a new one with count 1, the second finds
  // it and makes the count 2. Ids start at 1 because the core reads owner 0 as no owner.
  auto [it, fresh] = owners_.try_emplace(&object, Owner{nextOwner_, 0});
  if (fresh) ++nextOwner_;
  ++it->second.colliders;
  return it->second.id;
}

void Physics::ReleaseOwner(const GameObject& object) {
  auto it = owners_.find(&object);
  if (it != owners_.end() && --it->second.colliders == 0) owners_.erase(it);
}

void Physics::Register(Collider& c) {
  CRUMBLE_ASSERT(!c.physics_, "a collider entered the world twice");
  // Must be set before AddTo, whose OwnerTag call goes through this pointer.
  c.physics_ = this;
  c.syncedVersion_ = c.transform().version();
  c.syncedLayer_ = c.gameObject().layer();
  c.id_ = c.AddTo(core_);
  c.registryIndex_ = colliders_.size();
  colliders_.push_back(&c);
  c.transform().AddWatcher(c);
}

void Physics::Unregister(Collider& c) {
  if (c.physics_ != this) return;
  c.transform().RemoveWatcher(c);
  if (c.queued_) {
    // The queue holds plain pointers, so a collider that leaves must not stay on it.
    std::erase(queued_, &c);
    c.queued_ = false;
  }
  core_.Remove(c.id_);  // its contacts end here, with no exit
  ReleaseOwner(c.gameObject());
  // The last collider fills the gap, so removal needs no search: taking A out of [A, B, C] gives
  // [C, B], with C's index now 0. When c is itself last, the two assignments change nothing.
  Collider* last = colliders_.back();
  colliders_[c.registryIndex_] = last;
  last->registryIndex_ = c.registryIndex_;
  colliders_.pop_back();
  c.physics_ = nullptr;
  c.id_ = ColliderId{};
}

// ---- sync

void Physics::Sync(Collider& c) {
  const std::uint64_t v = c.transform().version();
  // Version and layer are compared separately, so a layer change alone does not rebuild the shape.
  // A collider already brought up to date by Refresh or bounds() costs only these comparisons.
  if (v != c.syncedVersion_) {
    c.syncedVersion_ = v;
    c.PushPose(core_);
  }
  const int layer = c.gameObject().layer();
  if (layer != c.syncedLayer_) {
    c.syncedLayer_ = layer;
    core_.SetLayer(c.id_, layer);
  }
}

void Physics::Queue(Collider& c) {
  c.queued_ = true;
  queued_.push_back(&c);
}

void Physics::SyncTransforms() {
  syncedFrame_ = world_.time().frameCount();
  // The changed ones, from the registry's end down: a collider whose object is being destroyed leaves
  // the registry (swapped with the last, which was looked at already), and the order of these changes
  // decides how the core files the colliders, so it is the same from run to run.
  syncing_.swap(queued_);
  std::sort(syncing_.begin(), syncing_.end(),
            [](const Collider* a, const Collider* b) { return a->registryIndex_ > b->registryIndex_; });
  // Cleared before any work, so that Unregister does not search the queue for these, and a change
  // from here on can queue a collider again.
  for (Collider* c : syncing_) c->queued_ = false;
  for (Collider* c : syncing_) {
    if (c->gameObject().destroyPending()) {
      Unregister(*c);  // destroyed objects leave at once, not at the end of the frame
      continue;
    }
    Sync(*c);
  }
  syncing_.clear();
}

void Physics::SyncIfStale() {
  // A move made after this frame's sync stays queued until the next step or the next frame's first
  // query; bounds() brings just its own collider up to date sooner.
  if (syncedFrame_ != world_.time().frameCount()) SyncTransforms();
}

// ---- step and delivery

Collider* Physics::Resolve(ColliderId id) const {
  // Validity comes first: a collider that has left may be gone from memory, and its user value
  // must not be followed.
  return core_.IsValid(id) ? FromUser(core_.User(id)) : nullptr;
}

Collider* Physics::FromUser(std::uint64_t user) {
  Collider* c = &ColliderOf(user);
  return c->gameObject().destroyPending() ? nullptr : c;
}

void Physics::Deliver(const TriggerEvent& e) {
  const bool enter = e.kind == TriggerEventKind::Enter;
  // The trigger's object hears first, then the other's, each being handed the opposite collider.
  const ColliderId sides[2][2] = {{e.trigger, e.other}, {e.other, e.trigger}};
  for (const auto& side : sides) {
    // Both ends are looked up again before each call: a handler may deactivate or destroy either.
    Collider* self = Resolve(side[0]);
    if (!self) continue;
    GameObject& object = self->gameObject();
    // Goes by index and reads the size afresh each time, since a handler may add or remove
    // components.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
      Collider* me = Resolve(side[0]);
      Collider* other = Resolve(side[1]);
      // Once either end is gone, the rest of this event is dropped for both objects.
      if (!me || !other) return;
      Component& c = *object.components()[i];
      if (enter) {
        c.OnTriggerEnter(*other);
      } else {
        c.OnTriggerExit(*other);
      }
    }
  }
}

void Physics::Step() {
  SyncTransforms();
  core_.Step();
  // Handlers run over a copy, because the core clears its own list whenever it steps.
  delivering_.assign(core_.events().begin(), core_.events().end());
  for (const TriggerEvent& e : delivering_) Deliver(e);
}

// ---- queries

void Physics::OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<Collider*>& out,
                            QueryTriggers triggers) {
  SyncIfStale();
  core_.OverlapSphere(centre, radius, layerMask, hits_, triggers);
  out.clear();
  for (ColliderId id : hits_)
    if (Collider* c = Resolve(id)) out.push_back(c);
}

void Physics::OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<Collider*>& out,
                            QueryTriggers triggers, SphereQueryCache& cache) {
  SyncIfStale();
  // Every collider the core answers with is in the world: no id needs checking.
  core_.OverlapSphereUsers(centre, radius, layerMask, users_, triggers, cache);
  // Sized for the most that can stay, filled from the front, then cut: five users with one waiting
  // to be destroyed leave four, still in order.
  out.resize(users_.size());
  std::size_t kept = 0;
  for (const std::uint64_t user : users_)
    if (Collider* c = FromUser(user)) out[kept++] = c;
  out.resize(kept);
}

bool Physics::OverlapSphereKept(Vec3 centre, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                                SphereQueryCache& cache, std::vector<Collider*>& out) {
  SyncIfStale();
  // On true, `out` is left as it was and the caller reads the hits from the cache, checking for
  // itself which objects wait to be destroyed.
  if (core_.OverlapSphereKept(centre, radius, layerMask, triggers, cache, users_)) return true;
  out.clear();
  for (const std::uint64_t user : users_)
    if (Collider* c = FromUser(user)) out.push_back(c);
  return false;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask,
                                              QueryTriggers triggers) {
  std::vector<Collider*> out;
  OverlapSphere(centre, radius, layerMask, out, triggers);
  return out;
}

Aabb Physics::Bounds(const Collider& collider) {
  return collider.bounds();
}

}  // namespace crumble
