// The physics core: colliders, trigger contacts, character movers and sphere queries, independent of the
// object model (the collider components wrap it).
//
// Units: world units, y up; slope limits in degrees. Layers are indices 0..31; masks are 32-bit sets of
// layers (bit i = layer i).
// - A collider is a shape with a pose, a layer, solid or trigger. It is referred to by a ColliderId that
//   reads as invalid once the collider is removed (slots are reused with a new generation).
// - Every collider has a creation serial: colliders added later have larger serials. Query results and
//   trigger events come in ascending serial order, so a run is reproducible from the calls made.
// - A mover is a solid upright capsule that moves only by Move (collide-and-slide, see CharacterMover.h).
// - Contacts: a pair of colliders of which at least one is a trigger and at least one is moving (a mover,
//   or a collider whose pose was changed after it was added, or one added as moving) is in contact while
//   their shapes overlap. Step() compares this step's contacts with the last step's and reports each
//   begun and ended contact once. Remove() ends a collider's contacts without reporting them. Colliders
//   with the same non-zero owner never touch each other (a character and its own trigger volumes).
// - Cost follows what is near: every query and move looks only at the grid cells around it. Colliders
//   that never moved sit in one grid, moving ones in another; each mover keeps the static solids around
//   it, and each moving collider the static ones it may touch, and looks again only when it walks out
//   of that box or something static came or changed (a mover's list loses just the solids that go;
//   the other keeps them, told apart by their slots standing empty or taken by a moving collider).
//   The grids tag triggers, so a look around for solids or for triggers alone reads only those. A
//   mover remembers which one moved after it and asks for that one's lists ahead of its move, and for
//   the own records of the one after; the contact step asks a few colliders ahead likewise, and reads
//   a moving collider's serial from its kept list (emptied when the collider goes).
// Not here: objects, transforms, components (the collider components), rigid-body dynamics.
// Main thread only. No heap allocation per step once the world has warmed up (buffers are reused).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Assert.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Shapes.h"
#include "platform/physics/SpatialGrid.h"

namespace crumble {

struct ColliderId {
  static constexpr std::uint32_t kNone = 0xffffffffu;
  std::uint32_t index = kNone;
  std::uint32_t generation = 0;

  [[nodiscard]] bool IsNone() const noexcept { return index == kNone; }
  friend bool operator==(ColliderId a, ColliderId b) noexcept = default;
};

struct ColliderDesc {
  ShapeDesc shape;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  int layer = 0;  // 0..31
  bool isTrigger = false;
  bool moving = false;      // takes part in contacts as a moving collider from the start
  std::uint32_t owner = 0;  // colliders with the same non-zero owner never touch each other
  std::uint64_t user = 0;   // opaque to the core: the owner's way back to its collider
};

struct MoverDesc {
  MoverSettings settings;
  Vec3 position{0.0f};  // capsule centre
  int layer = 0;
  std::uint32_t owner = 0;
  std::uint64_t user = 0;
};

enum class TriggerEventKind : std::uint8_t { Enter, Exit };

struct TriggerEvent {
  TriggerEventKind kind = TriggerEventKind::Enter;
  ColliderId trigger;  // the trigger of the pair (the earlier-made one when both are triggers)
  ColliderId other;
};

enum class QueryTriggers : std::uint8_t { Include, Ignore };

// Kept by a caller that asks about a ball around a slowly moving point every frame (a bot looking
// around its feet): the colliders that never moved near the last ball, so that the next query reads
// this short list instead of the grid. It is made again when its radius changes or a collider that
// never moved came, changed or started moving; when the ball leaves the box around it the list moves
// along (the box shifts on the axes it was left by), keeping the entries still in the new box with
// their answers and looking up only the slabs it moved into. Opaque to the caller.
//
// Each entry also keeps its last answer and how far the ball may travel before that answer can
// change: a collider well inside or well outside the ball stays so until the ball has moved by the
// gap between its surface and the collider. The distance travelled is summed from query to query
// (never less than the distance between the two balls), so a kept answer is never stale.
struct SphereQueryCache {
  // Copies of what the tests read, so that a query reads this list and nothing else.
  struct Entry {
    WorldShape shape;
    Aabb bounds;
    std::uint32_t index;
    std::uint32_t generation;
    float scale;  // ShapeScale(shape)
  };
  struct Key {
    std::uint64_t user;
    std::uint32_t serial;
    std::uint32_t index;
    std::uint32_t generation;
  };
  Aabb box;
  std::uint64_t epoch = 0;       // 0: empty
  std::uint64_t aliveEpoch = 0;  // every entry was still there when the static colliders were at this
  std::uint32_t layerMask = 0;
  QueryTriggers triggers = QueryTriggers::Include;
  float radius = 0.0f;
  Vec3 lastCentre{0.0f};
  double travelled = 0.0;
  // One of each per entry, in ascending creation order. What every query reads is kept apart and
  // small, so that the walk over them stays in cache.
  std::vector<Entry> entries;
  std::vector<Key> keys;
  std::vector<double> until;       // its answer holds while `travelled` is at most this
  std::vector<std::uint8_t> hits;  // its answer: 1 when it meets the ball
  // The entries that meet the ball, in ascending order: kept up to date answer by answer.
  std::vector<std::uint32_t> hitEntries;
  // The entries whose answers may run out before `travelled` passes `horizon` (every other one holds
  // until then): a query looks at these alone, and at all of them again once past the horizon.
  std::vector<std::uint32_t> soon;
  double horizon = -1.0;  // below 0: look at all of them at the next query
  // The keys (and their users) of the entries that meet the ball, in order: made again only when an
  // answer changed, so that a query where none did hands out the last list as it stands.
  std::vector<Key> hitKeys;
  std::vector<std::uint64_t> hitUsers;
  bool hitsStale = true;
  // Counts the times the entries were made again or closed up (their places changed): a caller that
  // keeps something of its own for each entry (OverlapSphereKept) makes it again when this moves on.
  std::uint64_t fills = 0;
  // Counts the times an entry's answer changed, or the entries did (fills moved on too): a caller that
  // keeps something made from the answers (which entries meet the ball) makes it again when this moves on.
  std::uint64_t answers = 0;

  // What OverlapSphereKept answers: entry i's user value, and whether it meets the ball; the entries
  // that do, in ascending order.
  [[nodiscard]] std::size_t size() const noexcept { return keys.size(); }
  [[nodiscard]] const std::vector<std::uint32_t>& HitEntries() const noexcept { return hitEntries; }
  [[nodiscard]] std::uint64_t UserAt(std::size_t i) const noexcept { return keys[i].user; }
  [[nodiscard]] bool HitAt(std::size_t i) const noexcept { return hits[i] != 0; }
};

// Hears every change made to a world and every question put to it, in call order, each after the
// world has done it: how a benchmark records the physics of real rounds to play it again on another
// engine. A world without one pays a test of a null pointer per call.
class PhysicsListener {
 public:
  virtual ~PhysicsListener() = default;
  virtual void Added(ColliderId, const ColliderDesc&) {}
  virtual void AddedMover(ColliderId, const MoverDesc&) {}
  virtual void Removed(ColliderId) {}
  virtual void Posed(ColliderId, Vec3 /*position*/, Quat /*rotation*/) {}
  virtual void Reshaped(ColliderId, const ShapeDesc&) {}
  virtual void Relayered(ColliderId, int /*layer*/) {}
  virtual void Retriggered(ColliderId, bool /*isTrigger*/) {}
  virtual void Resettled(ColliderId, const MoverSettings&) {}
  virtual void Moved(ColliderId, Vec3 /*delta*/) {}
  virtual void Stepped() {}
  // `cache`: the caller's, when it keeps one (one caller, one cache), else null.
  virtual void Queried(Vec3 /*centre*/, float /*radius*/, std::uint32_t /*layerMask*/, QueryTriggers,
                       const SphereQueryCache* /*cache*/) {}
};

class PhysicsWorld {
 public:
  // cellSize: horizontal edge of the broad-phase grid's cells; about the size of a floor tile suits the
  // arena.
  explicit PhysicsWorld(float cellSize = 2.0f);
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  [[nodiscard]] ColliderId Add(const ColliderDesc& desc);
  [[nodiscard]] ColliderId AddMover(const MoverDesc& desc);
  // Leaves the world at once; its contacts end with no exit event. Removing an invalid id does nothing.
  void Remove(ColliderId id);
  [[nodiscard]] bool IsValid(ColliderId id) const noexcept {
    return id.index < broad_.size() && cold_[id.index].generation == id.generation &&
           (broad_[id.index].flags & kAlive);
  }

  // Places a collider; a collider placed after it was added counts as moving from then on. For a mover
  // this is a teleport (its capsule centre goes to `position`, the rotation is ignored).
  void SetPose(ColliderId id, Vec3 position, Quat rotation);
  void SetShape(ColliderId id, const ShapeDesc& shape);
  void SetLayer(ColliderId id, int layer);
  void SetTrigger(ColliderId id, bool isTrigger);

  [[nodiscard]] Aabb Bounds(ColliderId id) const;  // world axis-aligned bounds of the shape
  [[nodiscard]] const WorldShape& Shape(ColliderId id) const;
  [[nodiscard]] std::uint64_t User(ColliderId id) const { return cold_[Slot(id)].user; }
  [[nodiscard]] int Layer(ColliderId id) const;
  [[nodiscard]] bool IsTrigger(ColliderId id) const;
  [[nodiscard]] std::uint32_t Serial(ColliderId id) const;

  // --- Movers ---
  // Moves with collisions (see CharacterMover.h) and returns what the move touched.
  CollisionFlags Move(ColliderId mover, Vec3 delta);
  [[nodiscard]] bool IsGrounded(ColliderId mover) const;  // the last move touched ground below
  [[nodiscard]] CollisionFlags LastFlags(ColliderId mover) const;
  [[nodiscard]] Vec3 MoverPosition(ColliderId mover) const;  // capsule centre
  [[nodiscard]] const MoverSettings& GetMoverSettings(ColliderId mover) const;
  void SetMoverSettings(ColliderId mover, const MoverSettings& settings);

  // --- Queries ---
  // Colliders on a layer of `layerMask` whose shapes meet the ball, in ascending creation order.
  // `out` is cleared first.
  void OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<ColliderId>& out,
                     QueryTriggers triggers = QueryTriggers::Include);
  // The same answer, read from (and kept in) the caller's cache where it can be.
  void OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<ColliderId>& out,
                     QueryTriggers triggers, SphereQueryCache& cache);
  // The same answer again, as the colliders' `user` values (ColliderDesc::user): for a caller that
  // goes straight back to its own objects and has no use for the ids.
  void OverlapSphereUsers(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<std::uint64_t>& out,
                          QueryTriggers triggers, SphereQueryCache& cache);
  // The same question for a caller that reads the answer from the cache itself, without a list made:
  // true when the cache holds all of it (nothing moving is on the asked layers), the colliders that
  // meet the ball being then its entries i with HitAt(i), in ascending creation order, and `out`
  // untouched. False when it does not: then `out` holds the answer as OverlapSphereUsers gives it.
  [[nodiscard]] bool OverlapSphereKept(Vec3 centre, float radius, std::uint32_t layerMask,
                                       QueryTriggers triggers, SphereQueryCache& cache,
                                       std::vector<std::uint64_t>& out);

  // --- Contacts ---
  // Brings contacts up to date; events() then holds the ended contacts, then the begun ones, each in
  // ascending order of the pair's serials (lower serial first, then higher).
  void Step();
  [[nodiscard]] const std::vector<TriggerEvent>& events() const noexcept { return events_; }

  // Null for none; the listener outlives the world or is taken off first.
  void SetListener(PhysicsListener* listener) noexcept { listener_ = listener; }

  [[nodiscard]] std::size_t size() const noexcept { return liveCount_; }
  // Mover sweeps made so far (each one capsule cast against the nearby solids): for profiling.
  [[nodiscard]] std::uint64_t sweepCount() const noexcept { return sweepCount_; }

 private:
  enum Flag : std::uint8_t { kAlive = 1, kTrigger = 2, kMoving = 4, kMover = 8 };

  // What the broad phase reads for every nearby collider: one half cache line each.
  struct Broad {
    Aabb bounds;
    std::uint32_t layerBit = 1;
    std::uint32_t flags = 0;
  };
  struct Cold {
    ShapeDesc desc;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t user = 0;
    std::uint32_t serial = 0;
    std::uint32_t generation = 0;
    std::int32_t mover = -1;  // index in movers_
  };
  // A collider the mover may run into, with a copy of its bounds so that the sweeps' first test reads
  // this short list and nothing else.
  struct Candidate {
    std::uint32_t index;
    Aabb bounds;
  };
  struct MoverState {
    MoverSettings settings;
    CollisionFlags flags = CollisionFlags::None;
    std::uint32_t body = 0;
    // The mover moved right after this one last time (index in movers_), or -1: callers move their
    // characters in the same order step after step, so it is most likely the next to move.
    std::int32_t next = -1;
    // The static solids around the mover: every one whose bounds meet `cacheBox`, kept while the mover
    // stays inside it and nothing static came or changed (a walker needs a new look around only every
    // few steps). A solid going takes only its own entry away, so a crumbling floor does not cost every
    // mover a new look.
    std::vector<Candidate> cache;
    Aabb cacheBox;
    std::uint64_t cacheLayout = 0;  // staticLayout_ when filled; 0: empty
    std::uint64_t cacheGone = 0;    // solidsGone_ when the last of those gone was taken off
    // The sweeps settle ties between equally near solids by the order a look around would give, taken
    // afresh whenever anything static changed (a going too) or the mover left its box: `orderBox`. A
    // list filled over that very box with nothing gone since is in that order (`inOrder`); otherwise
    // the tied ones are put in order when there is a tie to settle.
    Aabb orderBox;
    std::uint64_t orderEpoch = 0;
    bool inOrder = false;
  };
  // The static colliders a moving one may touch (a trigger on either side, another owner), kept
  // while it stays inside `box` and nothing static came or changed; like a mover's cache.
  // With what a contact with it is made of, so that a step reads the collider itself only to see that
  // it is still there.
  struct Touchable {
    std::uint32_t index;
    std::uint32_t generation;
    std::uint32_t serial;
    Aabb bounds;
  };
  // Emptied when its collider goes, so that a collider coming into the slot never finds one made for
  // another. It keeps its collider's generation and serial, which the step would otherwise read from
  // the collider's records.
  struct TouchCache {
    std::vector<Touchable> list;
    Aabb box;
    std::uint64_t epoch = 0;  // staticLayout_ when filled; 0: empty
    std::uint32_t generation = 0;
    std::uint32_t serial = 0;
    std::uint32_t flags = 0;
  };
  struct Contact {
    std::uint64_t key;  // lower serial << 32 | higher serial
    ColliderId trigger;
    ColliderId other;
  };
  // A hit with what its id needs, so that the answer is written without looking the collider up again.
  struct Ranked {
    std::uint32_t serial;
    std::uint32_t index;
    std::uint32_t generation;
  };

  // Inline, so that a caller that has just asked IsValid (a query's hit resolved to its collider) pays
  // for the check once.
  [[nodiscard]] std::uint32_t Slot(ColliderId id) const {
    CRUMBLE_ASSERT(IsValid(id), "PhysicsWorld: the collider id is stale or none; check IsValid first");
    return id.index;
  }
  ColliderId AddCollider(const ColliderDesc& desc);
  [[nodiscard]] ColliderId IdOf(std::uint32_t slot) const noexcept { return {slot, cold_[slot].generation}; }
  std::uint32_t NewSlot();
  void Place(std::uint32_t slot);  // rebuilds the world shape and bounds from the pose and refiles
  void MarkMoving(std::uint32_t slot);
  // The layers that some moving collider is on: a query on none of them need not look at the moving.
  [[nodiscard]] std::uint32_t MovingLayers() noexcept;
  [[nodiscard]] SpatialGrid& GridOf(std::uint32_t slot) noexcept {
    return (broad_[slot].flags & kMoving) ? movingGrid_ : staticGrid_;
  }
  void GatherCandidates(std::uint32_t self, const MoverSettings& s, const Aabb& box);
  // Asks for the kept lists of the mover likely to move after `m`, and for the state and records of
  // the one after that, ahead of their moves: with many characters about they are rarely still in
  // cache, and asked for early they arrive while `m` moves.
  void AskAheadForNext(const MoverState& m) const noexcept;
  // The cache of what moving collider `slot` may touch, refilled when it no longer holds. It may still
  // hold static colliders gone since: their slots then stand empty or hold a moving collider (a static
  // one coming would have refilled it).
  const TouchCache& TouchablesOf(std::uint32_t slot);
  bool SweepMover(std::uint32_t self, const MoverSettings& s, Vec3 from, Vec3 delta, MoverHit& hit);
  // Puts the hit a look around in order would have found first in `hit` (now the one of candidate
  // `bestAt`), when the hits in tied_ are as near and differ from it.
  void SettleTie(const MoverState& m, std::size_t bestAt, MoverHit& hit);
  // The cached ball query behind the cached OverlapSphere overloads: brings the cache's answers up to
  // date and returns the hits in ascending creation order. They are cache.hitKeys (and hitUsers) when
  // nothing moving is on the asked layers, else keyed_ (good until the next query).
  const std::vector<SphereQueryCache::Key>& CachedSphere(Vec3 centre, float radius, std::uint32_t layerMask,
                                                         QueryTriggers triggers, SphereQueryCache& cache);
  // Brings the cache's entries and their answers up to date for the ball; the list of hits is left
  // stale (hitsStale) when an answer changed. HitList then makes the list the overloads hand out.
  const std::vector<SphereQueryCache::Key>& HitList(Vec3 centre, float radius, std::uint32_t layerMask,
                                                    QueryTriggers triggers, SphereQueryCache& cache);
  void RefreshSphere(Vec3 centre, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                     SphereQueryCache& cache);
  // Makes the cache's list afresh for a ball in `box`.
  void FillSphere(const Aabb& box, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                  SphereQueryCache& cache);
  // Moves the cache's list to a ball in `box` that left the list's box, nothing static having come or
  // changed since it was made: the entries it keeps keep their answers.
  void SlideSphere(const Aabb& box, SphereQueryCache& cache);
  // Calls gone(index, generation) for each static collider that went since staticEpoch_ was `since`,
  // when nothing but goings happened since; false, calling nothing, when the log does not reach back
  // that far.
  template <class Gone>
  bool ForEachGoneSince(std::uint64_t since, Gone&& gone) const;
  void DropGone(SphereQueryCache& cache) const;  // the entries of colliders no longer there
  // Brings cache.hitEntries up to date with the answers of the entries in flipped_, which changed.
  void UpdateHitEntries(SphereQueryCache& cache);

  // Colliders that never moved, and the rest: movers look around the first only now and then (their
  // cache), the second at every move.
  SpatialGrid staticGrid_;
  SpatialGrid movingGrid_;
  std::uint64_t staticEpoch_ = 1;   // changes whenever a static collider comes, goes or changes
  std::uint64_t staticLayout_ = 1;  // the same, but not for one going: what a SphereQueryCache needs
  std::vector<Broad> broad_;
  std::vector<WorldShape> shapes_;  // what the exact tests read, for colliders past the broad phase
  std::vector<std::uint32_t> owners_;
  std::vector<Cold> cold_;
  std::vector<std::uint32_t> free_;
  std::vector<MoverState> movers_;
  std::vector<std::int32_t> freeMovers_;
  std::int32_t lastMover_ = -1;        // the mover moved last (index in movers_), or -1
  std::vector<std::uint32_t> moving_;  // slots of moving colliders (movers included), unordered
  std::uint32_t movingLayers_ = 0;     // the layers of those, as a mask; stale while the flag is up
  bool movingLayersStale_ = false;
  std::vector<std::int32_t> movingIndex_;  // slot -> position in moving_, or -1
  std::vector<TouchCache> touch_;          // slot -> its cache, used while the slot holds a moving collider
  PhysicsListener* listener_ = nullptr;
  std::uint32_t nextSerial_ = 1;
  std::uint64_t sweepCount_ = 0;
  std::size_t liveCount_ = 0;

  std::vector<Contact> contacts_;
  std::vector<Contact> scratchContacts_;
  std::vector<TriggerEvent> events_;
  std::vector<Ranked> ranked_;
  std::vector<SphereQueryCache::Key> keyed_;  // a cached query's hits while the moving ones are merged in
  std::vector<std::uint32_t> flipped_;        // a cached query's entries whose answers changed
  // The last static colliders to go, most recent last, in a ring: each going is one step of
  // staticEpoch_, so a cache that saw only goings since its step E finds what went in the last
  // staticEpoch_ - E of these instead of looking up every entry it holds.
  struct GoneCollider {
    std::uint32_t index;
    std::uint32_t generation;
    std::uint32_t serial;
  };
  static constexpr std::uint64_t kGoneLog = 16;
  GoneCollider gone_[kGoneLog] = {};
  std::uint64_t goneCount_ = 0;
  // The last static solids to go, most recent last, in a ring: a mover's list takes off those of them
  // it holds (the bounds tell most of them apart at once) instead of being filled again.
  struct GoneSolid {
    std::uint32_t index;
    Aabb bounds;
  };
  static constexpr std::uint64_t kGoneSolidLog = 256;
  GoneSolid goneSolids_[kGoneSolidLog] = {};
  std::uint64_t solidsGone_ = 0;
  std::vector<Candidate> candidates_;  // solid colliders near the move in progress: the static ones first
  std::size_t staticCandidates_ = 0;   // how many of them are static
  Aabb gathered_;                      // the box they were gathered from
  // A sweep's hits as near as its best, when the candidates are not in the look-around's order.
  struct TiedHit {
    std::size_t candidate;
    MoverHit hit;
  };
  std::vector<TiedHit> tied_;
};

}  // namespace crumble
