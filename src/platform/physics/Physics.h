// Physics: the world's physics service. It owns the physics core (PhysicsWorld.h), keeps the collider
// components in it, runs the physics step after each fixed step's FixedUpdate, and answers queries
// with collider components.
//
// - Physics::Of(world) makes the service on first use and hooks its step into the frame (Stage::Physics),
//   so a collider component needs nothing set up beforehand.
// - The step brings moved colliders up to date, then delivers OnTriggerEnter / OnTriggerExit: for each
//   contact begun or ended, every component on the trigger's object hears of the other collider, then
//   every component on the other's object hears of the trigger. Components hear it enabled or not (so a
//   disabled script can wake on a touch), as long as their object is still in the world. Order: ended
//   contacts, then begun ones, each by the creation order of the pair (PhysicsWorld::Step).
// - A collider that leaves the world (its object deactivated or destroyed) ends its contacts with no exit.
// - Queries see colliders where their objects are: moved transforms are picked up once per frame before
//   the first query, and at every step.
// Units: world units. Layers: the objects' layers (0..31); masks are bit sets of layers.
// Not here: geometry (Shapes.h), mover rules (CharacterMover.h). Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace crumble {

class World;
class GameObject;
class Collider;

inline constexpr std::uint32_t kAllLayers = ~0u;

// The bit set of the given layers, e.g. LayerMask({8}) for the tiles' layer.
[[nodiscard]] constexpr std::uint32_t LayerMask(std::initializer_list<int> layers) noexcept {
  std::uint32_t m = 0;
  for (int l : layers) m |= 1u << (static_cast<unsigned>(l) & 31u);
  return m;
}

class Physics {
 public:
  explicit Physics(World& world);
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The world's physics, made and hooked into its frame on first use.
  static Physics& Of(World& world);

  // Colliders on a layer of `layerMask` whose shapes meet the ball, in creation order (the order their
  // colliders entered the world). `out` is cleared first.
  void OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<Collider*>& out,
                     QueryTriggers triggers = QueryTriggers::Include);
  [[nodiscard]] std::vector<Collider*> OverlapSphere(Vec3 centre, float radius,
                                                     std::uint32_t layerMask = kAllLayers,
                                                     QueryTriggers triggers = QueryTriggers::Include);
  static void OverlapSphere(World& world, Vec3 centre, float radius, std::uint32_t layerMask,
                            std::vector<Collider*>& out, QueryTriggers triggers = QueryTriggers::Include) {
    Of(world).OverlapSphere(centre, radius, layerMask, out, triggers);
  }
  // The same answer for a caller asking around a slowly moving point every frame, which keeps
  // `cache` from one query to the next (PhysicsWorld.h).
  void OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<Collider*>& out,
                     QueryTriggers triggers, SphereQueryCache& cache);
  // The same question, answered in the cache where it can be (PhysicsWorld::OverlapSphereKept): true
  // when the colliders found are the cache's entries i with HitAt(i), each ColliderOf(UserAt(i)), less
  // those whose objects wait to be destroyed; false when `out` holds them instead, as above.
  [[nodiscard]] bool OverlapSphereKept(Vec3 centre, float radius, std::uint32_t layerMask,
                                       QueryTriggers triggers, SphereQueryCache& cache,
                                       std::vector<Collider*>& out);
  // The collider a cache entry's user value stands for, whether or not its object waits to be destroyed.
  [[nodiscard]] static Collider& ColliderOf(std::uint64_t user) noexcept {
    return *reinterpret_cast<Collider*>(static_cast<std::uintptr_t>(user));
  }
  // World-space bounds of a collider (its object's current placement).
  [[nodiscard]] static Aabb Bounds(const Collider& collider);

  // The physics step: sync moved colliders, update contacts, deliver trigger enter/exit. The frame runs
  // it after each fixed step's FixedUpdate; tests may call it directly.
  void Step();
  // Brings every collider up to date with its object's transform and layer now. Only the colliders
  // whose objects changed since are looked at (their transforms tell), in the order a walk down the
  // registry from its end would meet them.
  void SyncTransforms();

  [[nodiscard]] PhysicsWorld& core() noexcept { return core_; }
  [[nodiscard]] const PhysicsWorld& core() const noexcept { return core_; }
  [[nodiscard]] std::size_t colliderCount() const noexcept { return colliders_.size(); }

 private:
  friend class Collider;
  void Register(Collider& c);
  void Unregister(Collider& c);
  [[nodiscard]] std::uint32_t OwnerOf(const GameObject& object);
  void ReleaseOwner(const GameObject& object);
  void Sync(Collider& c);
  void Queue(Collider& c);
  void SyncIfStale();
  void Deliver(const TriggerEvent& e);
  [[nodiscard]] Collider* Resolve(ColliderId id) const;
  // The collider a user value stands for, or null while its object waits to be destroyed.
  [[nodiscard]] static Collider* FromUser(std::uint64_t user);

  World& world_;
  PhysicsWorld core_;
  std::vector<Collider*> colliders_;  // in the world, unordered
  std::vector<Collider*> queued_;     // whose objects changed since the last sync, unordered
  std::vector<Collider*> syncing_;    // the queue being worked through
  struct Owner {
    std::uint32_t id;
    int colliders;
  };
  std::unordered_map<const GameObject*, Owner> owners_;
  std::uint32_t nextOwner_ = 1;
  std::int64_t syncedFrame_ = -1;
  std::vector<TriggerEvent> delivering_;
  std::vector<ColliderId> hits_;
  std::vector<std::uint64_t> users_;
};

}  // namespace crumble
