// Index
// [SECTION] Colliders
// [SECTION] Movers
// [SECTION] Queries
// [SECTION] Contacts

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/engine/Assert.h"

namespace crumble {

namespace {

[[nodiscard]] std::uint32_t LayerBit(int layer) noexcept {
  CRUMBLE_ASSERT(layer >= 0 && layer < 32, "PhysicsWorld: a layer is an index from 0 to 31");
  return 1u << (static_cast<unsigned>(layer) & 31u);
}

// For lists that are nearly in order already: each item moves only past those it belongs before.
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    T x = v[i];
    std::size_t j = i;
    while (j > 0 && less(x, v[j - 1])) {
      v[j] = v[j - 1];
      --j;
    }
    v[j] = x;
  }
}

// Insertion sort: the lists sorted here are short (a query's hits, a step's contacts) and mostly in order
// already, and std::sort would be no faster.
template <class T, class Less>
void SmallSort(std::vector<T>& v, Less less) {
  if (v.size() > 32) {
    std::sort(v.begin(), v.end(), less);
    return;
  }
  InsertionSort(v, less);
}

// Asks for the memory of `count` items from `first` on ahead of their use.
template <class T>
void Prefetch(const T* first, std::size_t count) noexcept {
  const char* p = reinterpret_cast<const char*>(first);
  const char* end = reinterpret_cast<const char*>(first + count);
  for (; p < end; p += 64) __builtin_prefetch(p);
}

}  // namespace

namespace {
// How far past its present needs a mover's static cache reaches: about five walking steps.
constexpr float kCacheMargin = 0.5f;
// A ball query's list reaches a little further: its entries keep their answers, so a longer list
// costs little and is made again less often.
constexpr float kSphereCacheMargin = 1.6f;
// How far the ball may travel between two looks at all of a ball query's entries: those whose answers
// hold at least that far are left alone meanwhile.
constexpr double kSoonTravel = 0.25;

[[nodiscard]] bool Contains(const Aabb& outer, const Aabb& inner) noexcept {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z &&
         inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

// Closes up a ball query's list on the entries `keep` holds to, in their order, with their keys and
// answers; returns how many stay (the lists are left that long or longer).
template <class Keep>
std::size_t KeepEntries(SphereQueryCache& cache, Keep keep) {
  std::size_t kept = 0;
  const std::size_t n = cache.entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    const SphereQueryCache::Entry& e = cache.entries[i];
    if (!keep(e)) continue;
    if (kept != i) {
      cache.entries[kept] = e;
      cache.keys[kept] = cache.keys[i];
      cache.until[kept] = cache.until[i];
      cache.hits[kept] = cache.hits[i];
    }
    ++kept;
  }
  return kept;
}
}  // namespace

// Static cells are twice as tall as wide: floors are wide and thin and lie several units apart, and a
// standing character then spans one or two cells instead of two or three. Moving colliders are few
// and far between, so their cells are larger still.
PhysicsWorld::PhysicsWorld(float cellSize)
    : staticGrid_(cellSize, 2.0f * cellSize), movingGrid_(2.0f * cellSize, 2.0f * cellSize) {}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Colliders
// ---------------------------------------------------------------------------------------------------

std::uint32_t PhysicsWorld::NewSlot() {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(broad_.size());
    broad_.emplace_back();
    shapes_.emplace_back();
    owners_.push_back(0);
    cold_.emplace_back();
    movingIndex_.push_back(-1);
    touch_.emplace_back();
  }
  ++liveCount_;
  return slot;
}

void PhysicsWorld::Place(std::uint32_t slot) {
  Broad& h = broad_[slot];
  const Cold& c = cold_[slot];
  shapes_[slot] = MakeWorldShape(c.desc, c.position, c.rotation);
  h.bounds = ShapeBounds(shapes_[slot]);
  SpatialGrid& grid = GridOf(slot);
  if (!(h.flags & kMoving)) {
    ++staticEpoch_;
    ++staticLayout_;
  }
  if (grid.Contains(slot)) {
    grid.Update(slot, h.bounds);
  } else {
    grid.Insert(slot, h.bounds, (h.flags & kTrigger) != 0);  // the grids tag the triggers
  }
}

void PhysicsWorld::MarkMoving(std::uint32_t slot) {
  Broad& h = broad_[slot];
  if (h.flags & kMoving) return;
  if (staticGrid_.Contains(slot)) {
    staticGrid_.Remove(slot);
    ++staticEpoch_;
    ++staticLayout_;
  }
  h.flags |= kMoving;
  movingIndex_[slot] = static_cast<std::int32_t>(moving_.size());
  moving_.push_back(slot);
  movingLayersStale_ = true;
}

std::uint32_t PhysicsWorld::MovingLayers() noexcept {
  if (movingLayersStale_) {
    movingLayers_ = 0;
    for (std::uint32_t slot : moving_) movingLayers_ |= broad_[slot].layerBit;
    movingLayersStale_ = false;
  }
  return movingLayers_;
}

ColliderId PhysicsWorld::Add(const ColliderDesc& desc) {
  const ColliderId id = AddCollider(desc);
  if (listener_) listener_->Added(id, desc);
  return id;
}

ColliderId PhysicsWorld::AddCollider(const ColliderDesc& desc) {
  const std::uint32_t slot = NewSlot();
  Broad& h = broad_[slot];
  Cold& c = cold_[slot];
  h.layerBit = LayerBit(desc.layer);
  owners_[slot] = desc.owner;
  h.flags = kAlive | (desc.isTrigger ? kTrigger : 0);
  c.desc = desc.shape;
  c.position = desc.position;
  c.rotation = desc.rotation;
  c.user = desc.user;
  c.serial = nextSerial_++;
  c.mover = -1;
  if (desc.moving) MarkMoving(slot);
  Place(slot);
  return IdOf(slot);
}

ColliderId PhysicsWorld::AddMover(const MoverDesc& desc) {
  ColliderDesc cd;
  cd.shape = ShapeDesc::Capsule(desc.settings.radius, desc.settings.height);
  cd.position = desc.position;
  cd.layer = desc.layer;
  cd.moving = true;
  cd.owner = desc.owner;
  cd.user = desc.user;
  const ColliderId id = AddCollider(cd);
  std::int32_t m;
  if (!freeMovers_.empty()) {
    m = freeMovers_.back();
    freeMovers_.pop_back();
  } else {
    m = static_cast<std::int32_t>(movers_.size());
    movers_.emplace_back();
  }
  movers_[m] = MoverState{desc.settings, CollisionFlags::None, id.index};
  cold_[id.index].mover = m;
  broad_[id.index].flags |= kMover;
  if (listener_) listener_->AddedMover(id, desc);
  return id;
}

void PhysicsWorld::Remove(ColliderId id) {
  if (!IsValid(id)) return;
  const std::uint32_t slot = id.index;
  Broad& h = broad_[slot];
  Cold& c = cold_[slot];
  GridOf(slot).Remove(slot);
  if (!(h.flags & kMoving)) {
    ++staticEpoch_;
    gone_[goneCount_++ % kGoneLog] = {slot, c.generation, c.serial};
    if (!(h.flags & kTrigger)) goneSolids_[solidsGone_++ % kGoneSolidLog] = {slot, h.bounds};
  }
  if (h.flags & kMoving) {
    const std::int32_t at = movingIndex_[slot];
    const std::uint32_t last = moving_.back();
    moving_[at] = last;
    movingIndex_[last] = at;
    moving_.pop_back();
    movingIndex_[slot] = -1;
    movingLayersStale_ = true;
  }
  if (c.mover >= 0) {
    freeMovers_.push_back(c.mover);
    c.mover = -1;
  }
  // Its contacts simply end: whoever removed it asked for no goodbyes. They stay on the last step's
  // list, never to be found again (serials are not reused), and the next step drops them unreported.
  h.flags = 0;
  ++c.generation;
  touch_[slot].epoch = 0;
  free_.push_back(slot);
  --liveCount_;
  if (listener_) listener_->Removed(id);
}

void PhysicsWorld::SetPose(ColliderId id, Vec3 position, Quat rotation) {
  const std::uint32_t slot = Slot(id);
  Cold& c = cold_[slot];
  if (c.mover >= 0) rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (c.position == position && c.rotation == rotation) return;
  c.position = position;
  c.rotation = rotation;
  MarkMoving(slot);
  Place(slot);
  if (listener_) listener_->Posed(id, position, rotation);
}

void PhysicsWorld::SetShape(ColliderId id, const ShapeDesc& shape) {
  const std::uint32_t slot = Slot(id);
  CRUMBLE_ASSERT(cold_[slot].mover < 0,
                 "PhysicsWorld::SetShape: a mover's shape comes from SetMoverSettings");
  cold_[slot].desc = shape;
  Place(slot);
  if (listener_) listener_->Reshaped(id, shape);
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
  Broad& h = broad_[Slot(id)];
  h.layerBit = LayerBit(layer);
  if (!(h.flags & kMoving)) {
    ++staticEpoch_;
    ++staticLayout_;
  } else {
    movingLayersStale_ = true;
  }
  if (listener_) listener_->Relayered(id, layer);
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
  Broad& h = broad_[Slot(id)];
  h.flags = isTrigger ? (h.flags | kTrigger) : (h.flags & ~kTrigger);
  GridOf(id.index).SetTag(id.index, isTrigger);
  if (!(h.flags & kMoving)) {
    ++staticEpoch_;
    ++staticLayout_;
  }
  if (listener_) listener_->Retriggered(id, isTrigger);
}

Aabb PhysicsWorld::Bounds(ColliderId id) const {
  return broad_[Slot(id)].bounds;
}
const WorldShape& PhysicsWorld::Shape(ColliderId id) const {
  return shapes_[Slot(id)];
}
bool PhysicsWorld::IsTrigger(ColliderId id) const {
  return (broad_[Slot(id)].flags & kTrigger) != 0;
}
std::uint32_t PhysicsWorld::Serial(ColliderId id) const {
  return cold_[Slot(id)].serial;
}

int PhysicsWorld::Layer(ColliderId id) const {
  const std::uint32_t bit = broad_[Slot(id)].layerBit;
  int layer = 0;
  while ((bit >> layer) != 1u) ++layer;
  return layer;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Movers
// ---------------------------------------------------------------------------------------------------

void PhysicsWorld::GatherCandidates(std::uint32_t self, const MoverSettings& s, const Aabb& box) {
  const std::uint32_t owner = owners_[self];
  auto wanted = [&](std::uint32_t o, const Aabb& within) {
    const Broad& h = broad_[o];
    if ((h.flags & kTrigger) || !(h.layerBit & s.collisionMask)) return false;
    if (!h.bounds.Overlaps(within) || o == self) return false;
    return owner == 0 || owners_[o] != owner;
  };
  MoverState& m = movers_[cold_[self].mover];
  if (m.orderEpoch != staticEpoch_ || !Contains(m.orderBox, box)) {
    m.orderBox = box.Expanded(kCacheMargin);
    m.orderEpoch = staticEpoch_;
    m.inOrder = false;
  }
  bool refill = m.cacheLayout != staticLayout_ || !Contains(m.cacheBox, box);
  if (!refill && m.cacheGone != solidsGone_) {
    // Static colliders only went since (anything else would have changed the layout).
    if (solidsGone_ - m.cacheGone > kGoneSolidLog) {
      refill = true;
    } else {
      for (std::uint64_t k = m.cacheGone; k < solidsGone_; ++k) {
        const GoneSolid& g = goneSolids_[k % kGoneSolidLog];
        if (!g.bounds.Overlaps(m.cacheBox)) continue;
        const auto at = std::find_if(m.cache.begin(), m.cache.end(),
                                     [&g](const Candidate& c) { return c.index == g.index; });
        if (at != m.cache.end()) m.cache.erase(at);
      }
      m.cacheGone = solidsGone_;
    }
  }
  if (refill) {
    // Over the look-around's own box: the list is then in its order.
    m.cacheBox = m.orderBox;
    m.cacheLayout = staticLayout_;
    m.cacheGone = solidsGone_;
    m.inOrder = true;
    m.cache.clear();
    staticGrid_.Query(m.cacheBox, false, [&](std::uint32_t o) {  // no triggers
      if (wanted(o, m.cacheBox)) m.cache.push_back({o, broad_[o].bounds});
    });
  }
  gathered_ = box;
  candidates_.clear();
  for (const Candidate& c : m.cache)
    if (c.bounds.Overlaps(box)) candidates_.push_back(c);
  staticCandidates_ = candidates_.size();
  movingGrid_.Query(box, false, [&](std::uint32_t o) {  // no triggers
    if (wanted(o, box)) candidates_.push_back({o, broad_[o].bounds});
  });
}

bool PhysicsWorld::SweepMover(std::uint32_t self, const MoverSettings& s, Vec3 from, Vec3 delta,
                              MoverHit& hit) {
  const float a = s.HalfSegment();
  const float rho = s.ShellRadius();
  const Vec3 ext(rho, a + rho, rho);
  const Vec3 to = from + delta;
  const Aabb swept{glm::min(from, to) - ext, glm::max(from, to) + ext};
  ++sweepCount_;
  if (glm::any(glm::lessThan(swept.min, gathered_.min)) ||
      glm::any(glm::greaterThan(swept.max, gathered_.max))) {
    GatherCandidates(self, s, swept.Union(gathered_));  // a slide up a steep slope went past the first guess
  }
  const MoverState& m = movers_[cold_[self].mover];
  // Of equally near hits the first in the look-around's order wins. In that order the strict bound
  // keeps the first; otherwise the bound lets the equally near through, to be settled below.
  const bool inOrder = m.inOrder;
  bool any = false;
  ShapeSweepHit best;
  std::size_t bestAt = 0;
  float bound = 1.0f;
  tied_.clear();
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    const Candidate& c = candidates_[i];
    if (!c.bounds.Overlaps(swept)) continue;
    ShapeSweepHit h;
    if (!SweepUprightCapsule(shapes_[c.index], from, a, rho, delta, bound, h)) continue;
    if (any && h.t == best.t) {
      tied_.push_back({i, MoverHit{h.t, h.normal, h.support}});
      continue;
    }
    best = h;
    bestAt = i;
    any = true;
    tied_.clear();
    if (inOrder && best.t <= 0.0f) break;
    // The next float up from t (t is never negative): a hit exactly as near passes.
    bound = inOrder ? best.t : std::bit_cast<float>(std::bit_cast<std::uint32_t>(best.t) + 1u);
  }
  if (!any) return false;
  hit = MoverHit{best.t, best.normal, best.support};
  if (!tied_.empty()) SettleTie(m, bestAt, hit);
  return true;
}

void PhysicsWorld::SettleTie(const MoverState& m, std::size_t bestAt, MoverHit& hit) {
  auto same = [](const MoverHit& x, const MoverHit& y) {
    return std::memcmp(&x.normal, &y.normal, sizeof(Vec3)) == 0 &&
           std::memcmp(&x.support, &y.support, sizeof(Vec3)) == 0;
  };
  if (std::all_of(tied_.begin(), tied_.end(), [&](const TiedHit& x) { return same(x.hit, hit); })) return;
  // The static candidates in the look-around's order, then the moving ones as found.
  auto order = [&](std::size_t at) {
    if (at >= staticCandidates_) return (std::uint64_t{1} << 63) + at;
    return staticGrid_.VisitOrder(candidates_[at].index, m.orderBox);
  };
  std::uint64_t first = order(bestAt);
  for (const TiedHit& x : tied_) {
    const std::uint64_t key = order(x.candidate);
    if (key < first) {
      first = key;
      hit = x.hit;
    }
  }
}

CollisionFlags PhysicsWorld::Move(ColliderId mover, Vec3 delta) {
  const std::uint32_t slot = Slot(mover);
  Cold& c = cold_[slot];
  CRUMBLE_ASSERT(c.mover >= 0, "PhysicsWorld::Move: the collider is not a mover");
  MoverState& m = movers_[c.mover];
  const MoverSettings& s = m.settings;
  if (lastMover_ >= 0 && lastMover_ != c.mover) movers_[lastMover_].next = c.mover;
  lastMover_ = c.mover;
  AskAheadForNext(m);

  // What the move can reach, gathered once: slides only shorten the motion and a step rises at most
  // the step offset. A walk up a slope can go a little further; the sweep gathers again when it does.
  const float a = s.HalfSegment();
  const float rho = s.ShellRadius();
  const float reach = glm::length(delta) + 1e-3f;
  const float up = std::max(0.0f, s.stepOffset);
  GatherCandidates(slot, s,
                   Aabb{c.position - Vec3(rho + reach, a + rho + reach, rho + reach),
                        c.position + Vec3(rho + reach, a + rho + reach + up, rho + reach)});

  auto sweep = [&](Vec3 from, Vec3 d, MoverHit& hit) { return SweepMover(slot, s, from, d, hit); };
  const MoveResult r = MoveCharacter(sweep, s, c.position, delta, HasFlag(m.flags, CollisionFlags::Below));
  m.flags = r.flags;
  if (r.position != c.position) {
    c.position = r.position;
    Place(slot);
  }
  if (listener_) listener_->Moved(mover, delta);
  return r.flags;
}

void PhysicsWorld::AskAheadForNext(const MoverState& m) const noexcept {
  if (m.next < 0) return;
  // The shapes the next one's sweeps read (its list was asked for a move ago), and the list of the
  // one after it.
  const MoverState& n = movers_[m.next];
  for (const Candidate& c : n.cache) __builtin_prefetch(&shapes_[c.index]);
  if (n.next < 0) return;
  // The one after it: its list, and what its move reads and writes of its own (its state, its
  // collider's records), which a crowd has long pushed out of cache by the time its turn comes.
  const MoverState& after = movers_[n.next];
  const std::vector<Candidate>& ahead = after.cache;
  Prefetch(ahead.data(), ahead.size());
  Prefetch(&after, 1);
  Prefetch(&cold_[after.body], 1);
  __builtin_prefetch(&broad_[after.body]);
  __builtin_prefetch(&shapes_[after.body]);
}

bool PhysicsWorld::IsGrounded(ColliderId mover) const {
  return HasFlag(LastFlags(mover), CollisionFlags::Below);
}

CollisionFlags PhysicsWorld::LastFlags(ColliderId mover) const {
  const Cold& c = cold_[Slot(mover)];
  CRUMBLE_ASSERT(c.mover >= 0, "PhysicsWorld: the collider is not a mover");
  return movers_[c.mover].flags;
}

Vec3 PhysicsWorld::MoverPosition(ColliderId mover) const {
  return cold_[Slot(mover)].position;
}

const MoverSettings& PhysicsWorld::GetMoverSettings(ColliderId mover) const {
  const Cold& c = cold_[Slot(mover)];
  CRUMBLE_ASSERT(c.mover >= 0, "PhysicsWorld: the collider is not a mover");
  return movers_[c.mover].settings;
}

void PhysicsWorld::SetMoverSettings(ColliderId mover, const MoverSettings& settings) {
  const std::uint32_t slot = Slot(mover);
  Cold& c = cold_[slot];
  CRUMBLE_ASSERT(c.mover >= 0, "PhysicsWorld: the collider is not a mover");
  MoverState& m = movers_[c.mover];
  if (m.settings == settings) return;  // a turn of the character pushes the same capsule again
  m.settings = settings;
  c.desc = ShapeDesc::Capsule(settings.radius, settings.height);
  Place(slot);
  if (listener_) listener_->Resettled(mover, settings);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Queries
// ---------------------------------------------------------------------------------------------------

void PhysicsWorld::OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask,
                                 std::vector<ColliderId>& out, QueryTriggers triggers) {
  out.clear();
  ranked_.clear();
  if (listener_) listener_->Queried(centre, radius, layerMask, triggers, nullptr);
  const Aabb box{centre - Vec3(radius), centre + Vec3(radius)};
  const bool withTriggers = triggers == QueryTriggers::Include;
  // Inlined into the grid's walk: it runs for every collider near the ball, many times a frame.
  auto test = [&](std::uint32_t o) __attribute__((always_inline)) {
    const Broad& h = broad_[o];
    if (!(h.layerBit & layerMask)) return;
    if (!withTriggers && (h.flags & kTrigger)) return;
    if (!h.bounds.Overlaps(box)) return;
    if (!OverlapsSphere(shapes_[o], centre, radius)) return;
    ranked_.push_back({cold_[o].serial, o, cold_[o].generation});
  };
  staticGrid_.Query(box, test);
  if (MovingLayers() & layerMask) movingGrid_.Query(box, test);
  SmallSort(ranked_, [](const Ranked& x, const Ranked& y) { return x.serial < y.serial; });
  for (const Ranked& r : ranked_) out.push_back(ColliderId{r.index, r.generation});
}

template <class Gone>
bool PhysicsWorld::ForEachGoneSince(std::uint64_t since, Gone&& gone) const {
  const std::uint64_t n = staticEpoch_ - since;
  if (n > kGoneLog || n > goneCount_) return false;
  for (std::uint64_t k = goneCount_ - n; k < goneCount_; ++k) gone(gone_[k % kGoneLog]);
  return true;
}

void PhysicsWorld::OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask,
                                 std::vector<ColliderId>& out, QueryTriggers triggers,
                                 SphereQueryCache& cache) {
  out.clear();
  for (const SphereQueryCache::Key& k : CachedSphere(centre, radius, layerMask, triggers, cache))
    out.push_back(ColliderId{k.index, k.generation});
}

void PhysicsWorld::OverlapSphereUsers(Vec3 centre, float radius, std::uint32_t layerMask,
                                      std::vector<std::uint64_t>& out, QueryTriggers triggers,
                                      SphereQueryCache& cache) {
  const std::vector<SphereQueryCache::Key>& hits = CachedSphere(centre, radius, layerMask, triggers, cache);
  if (&hits == &cache.hitKeys) {
    out = cache.hitUsers;  // one copy of the list, into the room `out` already has
    return;
  }
  out.clear();
  for (const SphereQueryCache::Key& k : hits) out.push_back(k.user);
}

bool PhysicsWorld::OverlapSphereKept(Vec3 centre, float radius, std::uint32_t layerMask,
                                     QueryTriggers triggers, SphereQueryCache& cache,
                                     std::vector<std::uint64_t>& out) {
  RefreshSphere(centre, radius, layerMask, triggers, cache);
  if (!(MovingLayers() & layerMask)) return true;
  out.clear();
  for (const SphereQueryCache::Key& k : HitList(centre, radius, layerMask, triggers, cache))
    out.push_back(k.user);
  return false;
}

const std::vector<SphereQueryCache::Key>& PhysicsWorld::CachedSphere(Vec3 centre, float radius,
                                                                     std::uint32_t layerMask,
                                                                     QueryTriggers triggers,
                                                                     SphereQueryCache& cache) {
  RefreshSphere(centre, radius, layerMask, triggers, cache);
  return HitList(centre, radius, layerMask, triggers, cache);
}

const std::vector<SphereQueryCache::Key>& PhysicsWorld::HitList(Vec3 centre, float radius,
                                                                std::uint32_t layerMask,
                                                                QueryTriggers triggers,
                                                                SphereQueryCache& cache) {
  if (cache.hitsStale) {
    cache.hitKeys.clear();
    cache.hitUsers.clear();
    for (const std::uint32_t i : cache.hitEntries) {
      cache.hitKeys.push_back(cache.keys[i]);
      cache.hitUsers.push_back(cache.keys[i].user);
    }
    cache.hitsStale = false;
  }
  // With nothing moving on these layers the hits go out as they are, in order already; otherwise the
  // moving ones are looked up and put in their places among them (the insertion sort does only that).
  if (!(MovingLayers() & layerMask)) return cache.hitKeys;
  const Aabb box{centre - Vec3(radius), centre + Vec3(radius)};
  const bool withTriggers = triggers == QueryTriggers::Include;
  keyed_.assign(cache.hitKeys.begin(), cache.hitKeys.end());
  const std::size_t staticHits = keyed_.size();
  movingGrid_.Query(box, [&](std::uint32_t o) {
    const Broad& h = broad_[o];
    if (!(h.layerBit & layerMask) || (!withTriggers && (h.flags & kTrigger)) || !h.bounds.Overlaps(box) ||
        !OverlapsSphere(shapes_[o], centre, radius))
      return;
    const Cold& c = cold_[o];
    keyed_.push_back({c.user, c.serial, o, c.generation});
  });
  if (keyed_.size() > staticHits)
    InsertionSort(keyed_, [](const SphereQueryCache::Key& x, const SphereQueryCache::Key& y) {
      return x.serial < y.serial;
    });
  return keyed_;
}

void PhysicsWorld::RefreshSphere(Vec3 centre, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                                 SphereQueryCache& cache) {
  if (listener_) listener_->Queried(centre, radius, layerMask, triggers, &cache);
  const Aabb box{centre - Vec3(radius), centre + Vec3(radius)};
  flipped_.clear();
  if (cache.epoch != staticLayout_ || cache.layerMask != layerMask || cache.triggers != triggers ||
      cache.radius != radius) {
    FillSphere(box, radius, layerMask, triggers, cache);
  } else if (!Contains(cache.box, box)) {
    // The ball walked out of its box: the list moves with it, keeping the answers it still holds.
    cache.travelled += static_cast<double>(glm::length(centre - cache.lastCentre));
    SlideSphere(box, cache);
  } else {
    if (cache.aliveEpoch != staticEpoch_) {
      // Static colliders only went since (anything else would have refilled the list). Those of them
      // on the list stay in their places, never to answer again: nothing is moved, and the list is
      // made afresh anyway once the ball leaves its box.
      const bool logged = ForEachGoneSince(cache.aliveEpoch, [&](const GoneCollider& g) {
        const std::vector<SphereQueryCache::Key>& keys = cache.keys;
        const std::size_t n = keys.size();
        // The list is in serial order, and serials are never used twice.
        std::size_t i = static_cast<std::size_t>(
            std::lower_bound(keys.begin(), keys.end(), g.serial,
                             [](const SphereQueryCache::Key& k, std::uint32_t s) { return k.serial < s; }) -
            keys.begin());
        if (i < n && (keys[i].index != g.index || keys[i].generation != g.generation)) i = n;
        if (i < n) {
          cache.until[i] = std::numeric_limits<double>::infinity();
          if (cache.hits[i] != 0) flipped_.push_back(static_cast<std::uint32_t>(i));
          cache.hits[i] = 0;
        }
      });
      if (!logged) {
        DropGone(cache);
        flipped_.clear();  // DropGone made the list of hits again
      }
      cache.aliveEpoch = staticEpoch_;
    }
    cache.travelled += static_cast<double>(glm::length(centre - cache.lastCentre));
  }
  cache.lastCentre = centre;
  // The copies are those of colliders still there, as they are now: a change would have refilled it.
  // Only the answers that may have changed since they were given are worked out again; the list of
  // hits is made again (by CachedSphere) only when one of them did.
  const double travelled = cache.travelled;
  // Read through plain pointers: the answers written are bytes, which the compiler would otherwise
  // take to change the lists themselves.
  double* until = cache.until.data();
  std::uint8_t* hits = cache.hits.data();
  const SphereQueryCache::Entry* entries = cache.entries.data();
  const SphereProbe ball = SphereProbe::Of(centre, radius);
  auto answer = [&](std::uint32_t i) __attribute__((always_inline)) {
    const SphereQueryCache::Entry& e = entries[i];
    const SphereAnswer a = AnswerSphere(e.shape, e.scale, ball);
    // A ball that meets the shape meets its bounds; they are asked only where the answer is close.
    const std::uint8_t hit = a.meets && (a.margin > 0.0f || e.bounds.Overlaps(box));
    if (hit != hits[i]) flipped_.push_back(i);
    hits[i] = hit;
    until[i] = travelled + static_cast<double>(a.margin);
  };
  if (travelled > cache.horizon) {
    // Every entry, keeping aside those that may run out before the ball has travelled kSoonTravel more.
    cache.horizon = travelled + kSoonTravel;
    cache.soon.clear();
    const std::uint32_t n = static_cast<std::uint32_t>(cache.keys.size());
    for (std::uint32_t i = 0; i < n; ++i) {
      if (travelled > until[i]) answer(i);
      if (until[i] <= cache.horizon) cache.soon.push_back(i);
    }
  } else {
    for (const std::uint32_t i : cache.soon)
      if (travelled > until[i]) answer(i);
  }
  if (!flipped_.empty()) {
    UpdateHitEntries(cache);
    cache.hitsStale = true;
    ++cache.answers;
  }
}

void PhysicsWorld::FillSphere(const Aabb& box, float radius, std::uint32_t layerMask, QueryTriggers triggers,
                              SphereQueryCache& cache) {
  // Nothing static came or changed since the list was made, so the static colliders that can meet
  // a ball inside its box are on it (the ones gone since are dropped by their generation).
  const bool withTriggers = triggers == QueryTriggers::Include;
  cache.box = box.Expanded(kSphereCacheMargin);
  cache.epoch = staticLayout_;
  cache.layerMask = layerMask;
  cache.triggers = triggers;
  cache.radius = radius;
  cache.travelled = 0.0;
  ranked_.clear();
  staticGrid_.Query(cache.box, [&](std::uint32_t o) {
    const Broad& h = broad_[o];
    if ((h.layerBit & layerMask) && (withTriggers || !(h.flags & kTrigger)) && h.bounds.Overlaps(cache.box))
      ranked_.push_back({cold_[o].serial, o, cold_[o].generation});
  });
  SmallSort(ranked_, [](const Ranked& x, const Ranked& y) { return x.serial < y.serial; });
  cache.entries.clear();
  cache.keys.clear();
  for (const Ranked& r : ranked_) {
    cache.entries.push_back({shapes_[r.index], broad_[r.index].bounds, r.index, cold_[r.index].generation,
                             ShapeScale(shapes_[r.index])});
    cache.keys.push_back({cold_[r.index].user, r.serial, r.index, r.generation});
  }
  cache.until.assign(ranked_.size(), -1.0);  // not answered yet
  cache.hits.assign(ranked_.size(), 0);
  cache.hitEntries.clear();
  cache.horizon = -1.0;
  cache.hitsStale = true;
  cache.aliveEpoch = staticEpoch_;
  ++cache.fills;
  ++cache.answers;
  ranked_.clear();
}

void PhysicsWorld::SlideSphere(const Aabb& box, SphereQueryCache& cache) {
  // Nothing static came or changed since the list was made, so it holds every static collider whose
  // bounds meet the old box, but for those gone since. The new box's list is those of them whose bounds
  // meet it, each with its answer and how long that holds, and the colliders that meet only the new
  // box, looked up in the slabs of it that stick out of the old one and answered afresh.
  const Aabb old = cache.box;
  // Moved on only along the axes the ball left it by, so that the rest of it need not be looked at.
  const Aabb around = box.Expanded(kSphereCacheMargin);
  Aabb now = old;
  for (int a = 0; a < 3; ++a) {
    if (box.min[a] < old.min[a] || box.max[a] > old.max[a]) {
      now.min[a] = around.min[a];
      now.max[a] = around.max[a];
    }
  }
  const bool withTriggers = cache.triggers == QueryTriggers::Include;
  const std::uint32_t layerMask = cache.layerMask;
  ranked_.clear();
  auto fresh = [&](std::uint32_t o) {
    const Broad& h = broad_[o];
    if ((h.layerBit & layerMask) && (withTriggers || !(h.flags & kTrigger)) && h.bounds.Overlaps(now) &&
        !h.bounds.Overlaps(old))
      ranked_.push_back({cold_[o].serial, o, cold_[o].generation});
  };
  // newBox less oldBox is covered by one slab per axis on which the box moved, each cut to the old
  // box on the axes before it so that the slabs do not overlap (a collider may still meet two).
  Aabb cut = now;
  for (int a = 0; a < 3; ++a) {
    if (now.max[a] > old.max[a]) {
      Aabb slab = cut;
      slab.min[a] = std::max(old.max[a], now.min[a]);
      staticGrid_.Query(slab, fresh);
    }
    if (now.min[a] < old.min[a]) {
      Aabb slab = cut;
      slab.max[a] = std::min(old.min[a], now.max[a]);
      staticGrid_.Query(slab, fresh);
    }
    cut.min[a] = std::max(cut.min[a], old.min[a]);
    cut.max[a] = std::min(cut.max[a], old.max[a]);
  }
  SmallSort(ranked_, [](const Ranked& x, const Ranked& y) { return x.serial < y.serial; });
  ranked_.erase(std::unique(ranked_.begin(), ranked_.end(),
                            [](const Ranked& x, const Ranked& y) { return x.serial == y.serial; }),
                ranked_.end());
  // The old entries still there and still in the box, closed up in their order.
  const std::size_t kept = KeepEntries(cache, [&](const SphereQueryCache::Entry& e) {
    return cold_[e.index].generation == e.generation && (broad_[e.index].flags & kAlive) &&
           e.bounds.Overlaps(now);
  });
  // The new ones merged in by serial, from the back.
  const std::size_t total = kept + ranked_.size();
  cache.entries.resize(total);
  cache.keys.resize(total);
  cache.until.resize(total);
  cache.hits.resize(total);
  std::size_t from = kept;
  for (std::size_t j = ranked_.size(), to = total; j > 0;) {
    --to;
    const Ranked& r = ranked_[j - 1];
    if (from > 0 && cache.keys[from - 1].serial > r.serial) {
      --from;
      cache.entries[to] = cache.entries[from];
      cache.keys[to] = cache.keys[from];
      cache.until[to] = cache.until[from];
      cache.hits[to] = cache.hits[from];
      continue;
    }
    cache.entries[to] = {shapes_[r.index], broad_[r.index].bounds, r.index, r.generation,
                         ShapeScale(shapes_[r.index])};
    cache.keys[to] = {cold_[r.index].user, r.serial, r.index, r.generation};
    cache.until[to] = -1.0;  // not answered yet
    cache.hits[to] = 0;
    --j;
  }
  ranked_.clear();
  cache.box = now;
  cache.hitEntries.clear();
  for (std::size_t i = 0; i < total; ++i)
    if (cache.hits[i]) cache.hitEntries.push_back(static_cast<std::uint32_t>(i));
  cache.horizon = -1.0;
  cache.hitsStale = true;
  cache.aliveEpoch = staticEpoch_;
  ++cache.fills;
  ++cache.answers;
}

void PhysicsWorld::UpdateHitEntries(SphereQueryCache& cache) {
  std::vector<std::uint32_t>& list = cache.hitEntries;
  if (flipped_.size() > 8) {
    list.clear();
    const std::size_t n = cache.hits.size();
    for (std::size_t i = 0; i < n; ++i)
      if (cache.hits[i]) list.push_back(static_cast<std::uint32_t>(i));
    return;
  }
  // Each entry changes at most once a query: a hit now was not on the list, a miss now was.
  for (const std::uint32_t i : flipped_) {
    const auto at = std::lower_bound(list.begin(), list.end(), i);
    if (cache.hits[i]) {
      list.insert(at, i);
    } else {
      list.erase(at);
    }
  }
}

void PhysicsWorld::DropGone(SphereQueryCache& cache) const {
  // Those whose slots have moved on to a newer generation, or stand empty.
  const std::size_t kept = KeepEntries(cache, [&](const SphereQueryCache::Entry& e) {
    return cold_[e.index].generation == e.generation && (broad_[e.index].flags & kAlive);
  });
  cache.entries.resize(kept);
  cache.keys.resize(kept);
  cache.until.resize(kept);
  cache.hits.resize(kept);
  cache.hitEntries.clear();
  for (std::size_t i = 0; i < kept; ++i)
    if (cache.hits[i]) cache.hitEntries.push_back(static_cast<std::uint32_t>(i));
  cache.horizon = -1.0;
  cache.hitsStale = true;
  ++cache.fills;
  ++cache.answers;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Contacts
// ---------------------------------------------------------------------------------------------------

const PhysicsWorld::TouchCache& PhysicsWorld::TouchablesOf(std::uint32_t slot) {
  TouchCache& t = touch_[slot];
  const Broad& dh = broad_[slot];
  if (t.epoch != staticLayout_ || t.flags != dh.flags || !Contains(t.box, dh.bounds)) {
    t.box = dh.bounds.Expanded(kCacheMargin);
    t.epoch = staticLayout_;
    t.generation = cold_[slot].generation;
    t.serial = cold_[slot].serial;
    t.flags = dh.flags;
    t.list.clear();
    const std::uint32_t owner = owners_[slot];
    auto keep = [&](std::uint32_t o) {
      const Broad& oh = broad_[o];
      if (o == slot || !((dh.flags | oh.flags) & kTrigger)) return;
      if (owner != 0 && owner == owners_[o]) return;
      if (oh.bounds.Overlaps(t.box)) t.list.push_back({o, cold_[o].generation, cold_[o].serial, oh.bounds});
    };
    // A solid touches only triggers, which the grid tells apart; a trigger touches everything.
    if (dh.flags & kTrigger) {
      staticGrid_.Query(t.box, keep);
    } else {
      staticGrid_.Query(t.box, true, keep);
    }
  }
  return t;
}

void PhysicsWorld::Step() {
  events_.clear();
  scratchContacts_.clear();
  // Of two moving colliders one must be a trigger to touch: a solid looks through the moving grid's
  // triggers alone (the grid tags them), and not at all while none of them is one (the characters'
  // capsules among themselves, as in most steps).
  const bool anyMovingTrigger = std::any_of(moving_.begin(), moving_.end(),
                                            [this](std::uint32_t m) { return broad_[m].flags & kTrigger; });
  const std::size_t movingCount = moving_.size();
  for (std::size_t k = 0; k < movingCount; ++k) {
    // The list of the one after next is asked for now, to be in cache when its turn comes, and the
    // records of the one two further on, to be in cache when its list is asked for.
    if (k + 2 < movingCount) {
      const std::vector<Touchable>& ahead = touch_[moving_[k + 2]].list;
      Prefetch(ahead.data(), ahead.size());
    }
    if (k + 4 < movingCount) {
      const std::uint32_t further = moving_[k + 4];
      __builtin_prefetch(&touch_[further]);
      __builtin_prefetch(&broad_[further]);
      __builtin_prefetch(&shapes_[further]);
    }
    const std::uint32_t d = moving_[k];
    const Broad& dh = broad_[d];
    const TouchCache& touch = TouchablesOf(d);
    const std::uint32_t ds = touch.serial;
    const std::uint32_t downer = owners_[d];
    const ColliderId did{d, touch.generation};
    // `o`: its slot, serial and generation.
    auto add = [&](std::uint32_t o, std::uint32_t os, std::uint32_t og, const Broad& oh) {
      const bool dFirst = ds < os;
      const std::uint64_t key = dFirst ? (std::uint64_t{ds} << 32 | os) : (std::uint64_t{os} << 32 | ds);
      // The trigger of the pair; when both are triggers, the earlier-made one.
      const bool dTrigger = (dh.flags & kTrigger) && (dFirst || !(oh.flags & kTrigger));
      const ColliderId oid{o, og};
      scratchContacts_.push_back(dTrigger ? Contact{key, did, oid} : Contact{key, oid, did});
    };
    // The static ones from the cache: the list was sorted out by trigger and owner when it was made.
    // Contacts are sorted below, so the order they are found in does not matter.
    // Static colliders may have gone since it was made (anything else would have refilled it): those
    // stay on it until then, their slots standing empty or taken by a moving collider. That is looked
    // up last, for the few that meet it.
    for (const Touchable& e : touch.list) {
      if (!dh.bounds.Overlaps(e.bounds) || !Overlaps(shapes_[d], shapes_[e.index])) continue;
      const Broad& oh = broad_[e.index];
      if ((oh.flags & (kAlive | kMoving)) != kAlive) continue;
      add(e.index, e.serial, e.generation, oh);
    }
    auto meet = [&](std::uint32_t o) {
      if (o == d) return;
      const Broad& oh = broad_[o];
      if (!((dh.flags | oh.flags) & kTrigger)) return;
      if (downer != 0 && downer == owners_[o]) return;
      if (cold_[o].serial < ds) return;  // the pair is found from the other side
      if (!dh.bounds.Overlaps(oh.bounds)) return;
      if (!Overlaps(shapes_[d], shapes_[o])) return;
      add(o, cold_[o].serial, cold_[o].generation, oh);
    };
    if (dh.flags & kTrigger) {
      movingGrid_.Query(dh.bounds, meet);
    } else if (anyMovingTrigger) {
      movingGrid_.Query(dh.bounds, true, meet);
    }
  }
  SmallSort(scratchContacts_, [](const Contact& x, const Contact& y) { return x.key < y.key; });

  // Both lists are sorted: one merge finds what ended and what began.
  std::size_t i = 0, j = 0;
  const std::size_t n = contacts_.size(), m = scratchContacts_.size();
  while (i < n || j < m) {
    if (j == m || (i < n && contacts_[i].key < scratchContacts_[j].key)) {
      const Contact& k = contacts_[i];
      if (IsValid(k.trigger) && IsValid(k.other))
        events_.push_back({TriggerEventKind::Exit, k.trigger, k.other});
      ++i;
    } else if (i == n || scratchContacts_[j].key < contacts_[i].key) {
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  i = j = 0;
  while (j < m) {
    if (i == n || scratchContacts_[j].key < contacts_[i].key) {
      events_.push_back({TriggerEventKind::Enter, scratchContacts_[j].trigger, scratchContacts_[j].other});
      ++j;
    } else if (contacts_[i].key < scratchContacts_[j].key) {
      ++i;
    } else {
      ++i;
      ++j;
    }
  }
  contacts_.swap(scratchContacts_);
  if (listener_) listener_->Stepped();
}

}  // namespace crumble
