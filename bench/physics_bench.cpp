// Our physics core against Bullet's collision world, on the physics of real rounds, in one program.
//
//   build/default/bench/bench_physics [--check | --ours [game_arena|crowd] [RUNS]]
//
// Workloads, each a list of calls replayed call for call on both engines, the same number of times:
//   game_arena  three autoplayed rounds on the hexagon arena (data/arenas/hex.json: 1,085 tiles of radius
//               0.7 in five layers, a solid and a trigger each, 21 characters with the game's capsule),
//               recorded as the game made them: every collider made and removed (tiles go as the rounds
//               crumble them), every character's move, every pose change, every contact step.
//   queries     the bots' sphere searches of those rounds, over the arena as it crumbles (the colliders
//               made and removed between them are replayed too).
//   crowd       1,000 movers over about 20,000 tiles (copies of the arena side by side), driven by the
//               characters' recorded moves, a tile going 1.25 s after a mover first touches it as in
//               the game; recorded once on ours with that rule and replayed on both.
// Making the colliders of a level is not timed (the game does it behind a loading screen); everything
// from the first call after it is.
//
// Bullet as a developer would set it up: a btCollisionWorld over a btDbvtBroadphase whose trees are
// optimised once each level is made, static objects never refreshed (setForceUpdateAllAabbs(false)),
// one convex hull shape shared by all tiles of a size (no margin: the same solid as ours), and
//  - movers: btPairCachingGhostObject, its broadphase box widened to what the move can reach, each
//    sweep by the ghost's own convexSweepTest over the pairs it caches (one sweep per ghost and try),
//    run by the very same mover rules as ours (CharacterMover.h);
//  - contacts: the pairs the ghosts cache, their boxes compared, then Bullet's exact test
//    (contactPairTest) for the pairs with a trigger, begun and ended contacts found as ours finds them;
//  - queries: the broadphase's box search (aabbTest), then the exact test (the ball's centre's signed
//    distance to the solid by GJK/EPA, against the radius), the hits in creation order. `--check` replays the
//    queries on both and reports every query whose answer differs.
// `--ours` replays ours alone, for a profiler: both workloads or the one named, RUNS times each.
// Ours keeps what the game keeps: the bots' searches with their SphereQueryCache. `queries_plain` is
// the same searches without it.
//
// Prints, after the table of runs:
//   ratio game_arena X / ratio queries X / ratio queries_plain X / ratio crowd X   (ours over Bullet's)
//   per_mover_step_ns <engine> movers=21 A movers=1000 B scaling B/A
// each time the median of the runs of that workload (the same number for both engines).
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Simulation.h"
#include "platform/physics/PhysicsWorld.h"

namespace crumble {
namespace {

// ---------------------------------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------------------------------

enum class Op : std::uint8_t {
  Add,
  AddMover,
  Remove,
  Pose,
  Reshape,
  Relayer,
  Retrigger,
  Resettle,
  Move,
  Step,
  Query
};

struct Call {
  Op op = Op::Step;
  std::uint32_t target = 0;  // the collider's number, in the order they were made
  Vec3 v{0.0f};              // Pose: position; Move: delta; Query: centre
  Quat q{1.0f, 0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  std::uint32_t mask = 0;
  int value = 0;  // Relayer: layer; Retrigger: 0/1; Query: the caller's cache number, or -1
  std::uint32_t arg =
      0;  // Add: index in colliders; AddMover: in movers; Reshape: in shapes; Resettle: in settings
};

struct Recording {
  std::vector<Call> calls;
  std::vector<ColliderDesc> colliders;
  std::vector<MoverDesc> movers;
  std::vector<ShapeDesc> shapes;
  std::vector<MoverSettings> settings;
  std::uint32_t made = 0;  // colliders numbered
  int caches = 0;
};

class Recorder final : public PhysicsListener {
 public:
  explicit Recorder(Recording& r) : r_(r) {}
  void Added(ColliderId id, const ColliderDesc& d) override {
    r_.colliders.push_back(d);
    Push({Op::Add, Number(id, true)}).arg = static_cast<std::uint32_t>(r_.colliders.size() - 1);
  }
  void AddedMover(ColliderId id, const MoverDesc& d) override {
    r_.movers.push_back(d);
    Push({Op::AddMover, Number(id, true)}).arg = static_cast<std::uint32_t>(r_.movers.size() - 1);
  }
  void Removed(ColliderId id) override { Push({Op::Remove, Number(id, false)}); }
  void Posed(ColliderId id, Vec3 p, Quat q) override {
    Call& c = Push({Op::Pose, Number(id, false)});
    c.v = p;
    c.q = q;
  }
  void Reshaped(ColliderId id, const ShapeDesc& s) override {
    r_.shapes.push_back(s);
    Push({Op::Reshape, Number(id, false)}).arg = static_cast<std::uint32_t>(r_.shapes.size() - 1);
  }
  void Relayered(ColliderId id, int layer) override { Push({Op::Relayer, Number(id, false)}).value = layer; }
  void Retriggered(ColliderId id, bool t) override { Push({Op::Retrigger, Number(id, false)}).value = t; }
  void Resettled(ColliderId id, const MoverSettings& s) override {
    r_.settings.push_back(s);
    Push({Op::Resettle, Number(id, false)}).arg = static_cast<std::uint32_t>(r_.settings.size() - 1);
  }
  void Moved(ColliderId id, Vec3 delta) override { Push({Op::Move, Number(id, false)}).v = delta; }
  void Stepped() override { Push({Op::Step, 0}); }
  void Queried(Vec3 centre, float radius, std::uint32_t mask, QueryTriggers triggers,
               const SphereQueryCache* cache) override {
    if (triggers != QueryTriggers::Include) return;  // the bots' searches take the triggers in
    Call& c = Push({Op::Query, 0});
    c.v = centre;
    c.radius = radius;
    c.mask = mask;
    c.value = -1;
    if (cache) {
      auto [it, fresh] = caches_.emplace(cache, r_.caches);
      if (fresh) ++r_.caches;
      c.value = it->second;
    }
  }

 private:
  Call& Push(Call c) {
    r_.calls.push_back(c);
    return r_.calls.back();
  }
  std::uint32_t Number(ColliderId id, bool fresh) {
    const std::uint64_t key = std::uint64_t{id.index} << 32 | id.generation;
    if (fresh) return numbers_[key] = r_.made++;
    return numbers_.at(key);
  }
  Recording& r_;
  std::unordered_map<std::uint64_t, std::uint32_t> numbers_;
  std::unordered_map<const SphereQueryCache*, int> caches_;
};

// The physics of autoplayed rounds of the game on the hexagon arena, against the middle band of bots.
Recording RecordRounds(int rounds) {
  Recording r;
  Recorder recorder(r);
  app::SimulationOptions o;
  o.setup.dataDir = CRUMBLE_SOURCE_DIR "/data";
  o.setup.arena = "hex";
  o.rank = 14;
  o.rounds = rounds;
  o.seed = 1;
  o.jobs = 1;
  o.physicsListener = &recorder;
  std::ostringstream log;
  const app::SimulationResult result = app::RunSimulation(o, log);
  if (result.exitCode != 0)
    std::fprintf(stderr, "bench_physics: the rounds failed: %s\n", result.error.c_str());
  return r;
}

// The calls of one workload: the queries left out, or only they and the colliders' comings and goings.
Recording Only(const Recording& all, bool queries) {
  Recording r = all;
  std::erase_if(r.calls, [queries](const Call& c) {
    if (queries) return c.op == Op::Move || c.op == Op::Step;
    return c.op == Op::Query;
  });
  return r;
}

// ---------------------------------------------------------------------------------------------------
// The crowd: copies of the recorded arena side by side, movers following the characters' recorded moves.
// ---------------------------------------------------------------------------------------------------

constexpr float kFixedStep = 0.02f;
constexpr int kCrumbleSteps = 63;  // 1.25 s: from a tile's first touch to its going

Recording RecordCrowd(const Recording& game, int copies, int movers, int steps) {
  // The first round's tiles (the colliders on the tiles' layer made before the first move) and the
  // characters' moves, mover by mover.
  std::vector<ColliderDesc> tiles;
  std::map<std::uint32_t, std::vector<Vec3>> tracks;
  std::vector<std::uint32_t> colliderOf(game.made, ~0u);
  bool moved = false;
  for (const Call& c : game.calls) {
    if (c.op == Op::Add && !moved && game.colliders[c.arg].shape.kind == ShapeKind::HexPrism)
      tiles.push_back(game.colliders[c.arg]);
    if (c.op == Op::Move) {
      moved = true;
      tracks[c.target].push_back(c.v);
    }
  }
  std::vector<const std::vector<Vec3>*> paths;
  for (const auto& [id, t] : tracks)
    if (t.size() > 500) paths.push_back(&t);
  const MoverDesc moverDesc = game.movers.front();

  Vec3 lo(1e9f), hi(-1e9f);
  float lowest = 1e9f;
  for (const ColliderDesc& d : tiles) {
    lo = glm::min(lo, d.position);
    hi = glm::max(hi, d.position);
    lowest = std::min(lowest, d.position.y);
  }
  const float pitch = std::max(hi.x - lo.x, hi.z - lo.z) + 1.5f;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(copies))));

  Recording r;
  Recorder recorder(r);
  PhysicsWorld world(2.0f);
  world.SetListener(&recorder);
  struct Tile {
    ColliderId solid, touch;
    Vec3 top;
    bool standing = true;
  };
  std::vector<Tile> field;
  std::unordered_map<std::uint64_t, std::size_t> tileOfTouch;
  for (int k = 0; k < copies; ++k) {
    const Vec3 offset(static_cast<float>(k % side) * pitch, 0.0f, static_cast<float>(k / side) * pitch);
    for (std::size_t i = 0; i + 1 < tiles.size(); i += 2) {
      ColliderDesc a = tiles[i], b = tiles[i + 1];
      a.position += offset;
      b.position += offset;
      a.owner = b.owner = static_cast<std::uint32_t>(1000000 + field.size());
      if (a.isTrigger) std::swap(a, b);
      Tile t{world.Add(a), world.Add(b), a.position};
      tileOfTouch[std::uint64_t{t.touch.index} << 32 | t.touch.generation] = field.size();
      field.push_back(t);
    }
  }
  std::mt19937 rng(11);
  const Vec3 lift(0.0f, 1.2f, 0.0f);
  auto standingTop = [&]() {
    for (;;) {
      const Tile& t = field[rng() % field.size()];
      if (t.standing) return t.top + lift;
    }
  };
  std::vector<ColliderId> crowd;
  for (int j = 0; j < movers; ++j) {
    MoverDesc d = moverDesc;
    d.position = standingTop();
    d.owner = static_cast<std::uint32_t>(1 + j);
    crowd.push_back(world.AddMover(d));
  }
  std::vector<std::pair<int, std::size_t>> due;  // step, tile
  for (int step = 0; step < steps; ++step) {
    for (int j = 0; j < movers; ++j) {
      const std::vector<Vec3>& path = *paths[static_cast<std::size_t>(j) % paths.size()];
      (void)world.Move(crowd[j], path[(static_cast<std::size_t>(j) * 37 + step) % path.size()]);
      if (world.MoverPosition(crowd[j]).y < lowest - 8.0f)
        world.SetPose(crowd[j], standingTop(), Quat(1, 0, 0, 0));
    }
    world.Step();
    for (const TriggerEvent& e : world.events()) {
      if (e.kind != TriggerEventKind::Enter) continue;
      auto it = tileOfTouch.find(std::uint64_t{e.trigger.index} << 32 | e.trigger.generation);
      if (it == tileOfTouch.end() || !field[it->second].standing) continue;
      field[it->second].standing = false;
      due.emplace_back(step + kCrumbleSteps, it->second);
    }
    while (!due.empty() && due.front().first <= step) {
      world.Remove(field[due.front().second].solid);
      world.Remove(field[due.front().second].touch);
      due.erase(due.begin());
    }
  }
  world.SetListener(nullptr);
  return r;
}

// ---------------------------------------------------------------------------------------------------
// Replays
// ---------------------------------------------------------------------------------------------------

// What a replay did, to see that both engines did the same work.
struct Tally {
  std::size_t moves = 0;
  std::size_t grounded = 0;
  std::size_t events = 0;
  std::size_t hits = 0;
  double seconds = 0;  // timed calls only
};

// Replays the calls, timing all but the making of a level (a run of Adds); `level()` is told when a
// level has been made, untimed.
template <class Engine>
Tally Replay(Engine& e, const Recording& r) {
  using Clock = std::chrono::steady_clock;
  Tally t;
  bool timing = false;
  Clock::time_point since;
  for (const Call& c : r.calls) {
    const bool making = c.op == Op::Add || c.op == Op::AddMover;
    if (making && timing) {
      t.seconds += std::chrono::duration<double>(Clock::now() - since).count();
      timing = false;
    } else if (!making && !timing) {
      e.LevelMade();
      timing = true;
      since = Clock::now();
    }
    e.Do(r, c, t);
  }
  if (timing) t.seconds += std::chrono::duration<double>(Clock::now() - since).count();
  return t;
}

class Ours {
 public:
  static constexpr const char* kName = "ours";
  explicit Ours(const Recording& r, bool useCaches = true)
      : ids_(r.made), caches_(r.caches), useCaches_(useCaches) {}

  void LevelMade() {}
  void Do(const Recording& r, const Call& c, Tally& t) {
    switch (c.op) {
      case Op::Add:
        ids_[c.target] = world_.Add(r.colliders[c.arg]);
        break;
      case Op::AddMover:
        ids_[c.target] = world_.AddMover(r.movers[c.arg]);
        break;
      case Op::Remove:
        world_.Remove(ids_[c.target]);
        break;
      case Op::Pose:
        world_.SetPose(ids_[c.target], c.v, c.q);
        break;
      case Op::Reshape:
        world_.SetShape(ids_[c.target], r.shapes[c.arg]);
        break;
      case Op::Relayer:
        world_.SetLayer(ids_[c.target], c.value);
        break;
      case Op::Retrigger:
        world_.SetTrigger(ids_[c.target], c.value != 0);
        break;
      case Op::Resettle:
        world_.SetMoverSettings(ids_[c.target], r.settings[c.arg]);
        break;
      case Op::Move:
        ++t.moves;
        t.grounded += HasFlag(world_.Move(ids_[c.target], c.v), CollisionFlags::Below);
        break;
      case Op::Step:
        world_.Step();
        t.events += world_.events().size();
        break;
      case Op::Query:
        if (useCaches_ && c.value >= 0)
          world_.OverlapSphere(c.v, c.radius, c.mask, hits_, QueryTriggers::Include, caches_[c.value]);
        else
          world_.OverlapSphere(c.v, c.radius, c.mask, hits_, QueryTriggers::Include);
        t.hits += hits_.size();
        break;
    }
  }
  // The numbers of the colliders the last query found, in order.
  void LastHits(std::vector<std::uint32_t>& out) const {
    out.clear();
    for (ColliderId id : hits_) {
      const auto it = std::find(ids_.begin(), ids_.end(), id);
      out.push_back(static_cast<std::uint32_t>(it - ids_.begin()));
    }
  }

 private:
  PhysicsWorld world_{2.0f};
  std::vector<ColliderId> ids_;
  std::vector<SphereQueryCache> caches_;
  std::vector<ColliderId> hits_;
  bool useCaches_;
};

btVector3 Bt(Vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
Vec3 Gl(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}

class Bullet {
 public:
  static constexpr const char* kName = "bullet";

  explicit Bullet(const Recording& r)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_), bodies_(r.made) {
    broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs_);
    world_.setForceUpdateAllAabbs(false);
  }
  ~Bullet() {
    for (Body& b : bodies_)
      if (b.object) world_.removeCollisionObject(b.object.get());
  }

  void LevelMade() {
    if (!fresh_) return;
    broadphase_.optimize();
    fresh_ = false;
  }

  void Do(const Recording& r, const Call& c, Tally& t) {
    switch (c.op) {
      case Op::Add: {
        const ColliderDesc& d = r.colliders[c.arg];
        Body& b = bodies_[c.target];
        b.desc = d.shape;
        b.position = d.position;
        b.rotation = d.rotation;
        b.layerBit = 1u << d.layer;
        b.trigger = d.isTrigger;
        b.owner = d.owner;
        b.serial = c.target;
        Make(b, d.moving);
        fresh_ = true;
        break;
      }
      case Op::AddMover: {
        const MoverDesc& d = r.movers[c.arg];
        Body& b = bodies_[c.target];
        b.desc = ShapeDesc::Capsule(d.settings.radius, d.settings.height);
        b.position = d.position;
        b.layerBit = 1u << d.layer;
        b.owner = d.owner;
        b.serial = c.target;
        b.mover = std::make_unique<MoverState>();
        b.mover->settings = d.settings;
        b.mover->shell =
            std::make_unique<btCapsuleShape>(d.settings.ShellRadius(), 2.0f * d.settings.HalfSegment());
        Make(b, true);
        fresh_ = true;
        break;
      }
      case Op::Remove: {
        Body& b = bodies_[c.target];
        Unmake(b);
        break;
      }
      case Op::Pose: {
        Body& b = bodies_[c.target];
        b.position = c.v;
        if (!b.mover) b.rotation = c.q;
        if (!b.moving) {  // a collider that starts moving becomes a ghost, as ours files it with the moving
          Unmake(b);
          Make(b, true);
        } else {
          Place(b);
        }
        break;
      }
      case Op::Reshape: {
        Body& b = bodies_[c.target];
        b.desc = r.shapes[c.arg];
        const bool moving = b.moving;
        Unmake(b);
        Make(b, moving);
        break;
      }
      case Op::Relayer:
        bodies_[c.target].layerBit = 1u << c.value;
        break;
      case Op::Retrigger:
        bodies_[c.target].trigger = c.value != 0;
        break;
      case Op::Resettle: {  // the character's sizes, set once it is made
        Body& b = bodies_[c.target];
        const MoverSettings& m = r.settings[c.arg];
        b.mover->settings = m;
        b.mover->shell = std::make_unique<btCapsuleShape>(m.ShellRadius(), 2.0f * m.HalfSegment());
        b.desc = ShapeDesc::Capsule(m.radius, m.height);
        Unmake(b);
        Make(b, true);
        break;
      }
      case Op::Move:
        ++t.moves;
        t.grounded += Move(bodies_[c.target], c.v);
        break;
      case Op::Step:
        t.events += Step();
        break;
      case Op::Query:
        t.hits += Query(c.v, c.radius, c.mask, lastHits_);
        break;
    }
  }
  void LastHits(std::vector<std::uint32_t>& out) const { out = lastHits_; }

 private:
  struct MoverState {
    MoverSettings settings;
    std::unique_ptr<btCapsuleShape> shell;
    bool grounded = false;
  };
  struct Body {
    std::unique_ptr<btCollisionObject> object;  // a btPairCachingGhostObject when moving
    ShapeDesc desc;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t layerBit = 1;
    std::uint32_t owner = 0;
    std::uint32_t serial = 0;
    bool trigger = false;
    bool moving = false;
    bool hasTop = false;  // an upright prism or box: hits on its top face hold a character up
    float top = 0.0f;
    std::unique_ptr<MoverState> mover;
  };

  btCollisionShape* ShapeOf(const ShapeDesc& d) {
    const std::tuple<int, float, float, float, float, float> key{
        static_cast<int>(d.kind), d.radius, d.height, d.halfExtents.x, d.halfExtents.y, d.halfExtents.z};
    auto it = shapes_.find(key);
    if (it != shapes_.end()) return it->second.get();
    std::unique_ptr<btCollisionShape> s;
    switch (d.kind) {
      case ShapeKind::HexPrism: {
        auto hull = std::make_unique<btConvexHullShape>();
        for (int k = 0; k < 6; ++k) {  // pointy-topped: a corner towards +z
          const float a = glm::radians(90.0f + 60.0f * static_cast<float>(k));
          const float x = d.radius * std::cos(a), z = d.radius * std::sin(a);
          hull->addPoint(btVector3(x, d.height * 0.5f, z), false);
          hull->addPoint(btVector3(x, -d.height * 0.5f, z), false);
        }
        hull->recalcLocalAabb();
        hull->setMargin(0.0f);
        s = std::move(hull);
        break;
      }
      case ShapeKind::Box: {
        auto box = std::make_unique<btBoxShape>(Bt(d.halfExtents));
        box->setMargin(0.0f);
        s = std::move(box);
        break;
      }
      case ShapeKind::Capsule:
        s = std::make_unique<btCapsuleShape>(d.radius, std::max(0.0f, d.height - 2.0f * d.radius));
        break;
      case ShapeKind::Sphere:
        s = std::make_unique<btSphereShape>(d.radius);
        break;
    }
    btCollisionShape* raw = s.get();
    shapes_.emplace(key, std::move(s));
    return raw;
  }

  // Placed as ours places it (a tile keeps only the heading of its turn, and lies flat).
  static btTransform TransformOf(const Body& b) {
    const WorldShape w = MakeWorldShape(b.desc, b.position, b.rotation);
    const btMatrix3x3 basis(w.axisX.x, w.axisY.x, w.axisZ.x, w.axisX.y, w.axisY.y, w.axisZ.y, w.axisX.z,
                            w.axisY.z, w.axisZ.z);
    return btTransform(basis, Bt(w.center));
  }

  void Make(Body& b, bool moving) {
    b.moving = moving;
    b.object = moving ? std::make_unique<btPairCachingGhostObject>() : std::make_unique<btCollisionObject>();
    b.object->setCollisionShape(ShapeOf(b.desc));
    b.object->setWorldTransform(TransformOf(b));
    b.object->setUserPointer(&b);
    if (b.trigger) b.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    const bool upright = MakeWorldShape(b.desc, b.position, b.rotation).upright;
    b.hasTop = upright && (b.desc.kind == ShapeKind::HexPrism || b.desc.kind == ShapeKind::Box);
    b.top = TransformOf(b).getOrigin().y() +
            (b.desc.kind == ShapeKind::Box ? b.desc.halfExtents.y : b.desc.height * 0.5f);
    if (moving) {
      moving_.push_back(&b);
      // Refreshed by hand (Place): the ghosts' boxes are wider than their shapes.
      b.object->setActivationState(DISABLE_SIMULATION);
      world_.addCollisionObject(b.object.get(), btBroadphaseProxy::KinematicFilter,
                                btBroadphaseProxy::AllFilter);
      Place(b);
    } else {
      b.object->setCollisionFlags(b.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
      b.object->setActivationState(ISLAND_SLEEPING);
      world_.addCollisionObject(b.object.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
  }
  void Unmake(Body& b) {
    if (!b.object) return;
    if (b.moving) std::erase(moving_, &b);
    world_.removeCollisionObject(b.object.get());
    b.object.reset();
  }

  // A moving collider's broadphase box: its shape's, and for a mover as far as its next move may reach.
  void Place(Body& b, float reach = kReach) {
    b.object->setWorldTransform(TransformOf(b));
    btVector3 lo, hi;
    b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), lo, hi);
    if (b.mover) {
      const float grow = reach + b.mover->settings.skinWidth;
      lo -= btVector3(grow, grow, grow);
      hi += btVector3(grow, grow + b.mover->settings.stepOffset, grow);
    }
    broadphase_.setAabb(b.object->getBroadphaseHandle(), lo, hi, &dispatcher_);
  }
  static constexpr float kReach = 0.5f;

  // The capsule swept by the ghost; hits where the motion runs along or away from the surface are not
  // hits (as in ours), and the contact is backed off a hair so the next sweep starts outside.
  struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const Body& self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self_(self), delta_(to - from), length_(delta_.length()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const auto* b = static_cast<const Body*>(o->getUserPointer());
      if (b == &self_ || b->trigger || !(b->layerBit & self_.mover->settings.collisionMask)) return false;
      return self_.owner == 0 || b->owner != self_.owner;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (n.dot(delta_) >= -1e-4f * length_) return m_closestHitFraction;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const Body& self_;
    btVector3 delta_;
    btScalar length_;
  };

  bool Sweep(Body& b, Vec3 from, Vec3 delta, MoverHit& hit) {
    const btVector3 f = Bt(from), to = Bt(from + delta);
    SweepCallback cb(b, f, to);
    auto* ghost = static_cast<btPairCachingGhostObject*>(b.object.get());
    ghost->convexSweepTest(b.mover->shell.get(), btTransform(btQuaternion::getIdentity(), f),
                           btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit()) return false;
    const float len = glm::length(delta);
    hit.t = std::max(0.0f, cb.m_closestHitFraction - (len > 0.0f ? 1e-4f / len : 0.0f));
    hit.normal = glm::normalize(Gl(cb.m_hitNormalWorld));
    hit.support = hit.normal;
    const auto* other = static_cast<const Body*>(cb.m_hitCollisionObject->getUserPointer());
    if (other->hasTop && hit.normal.y > 1e-3f && cb.m_hitPointWorld.y() >= other->top - 1e-3f)
      hit.support = kWorldUp;
    return true;
  }

  bool Move(Body& b, Vec3 delta) {
    MoverState& m = *b.mover;
    const float reach = glm::length(delta) + 1e-3f;
    if (reach > kReach) Place(b, reach);  // a long move (a fall): the ghost looks further first
    auto sweep = [&](Vec3 from, Vec3 d, MoverHit& hit) { return Sweep(b, from, d, hit); };
    const MoveResult r = MoveCharacter(sweep, m.settings, b.position, delta, m.grounded);
    m.grounded = HasFlag(r.flags, CollisionFlags::Below);
    b.position = r.position;
    Place(b);
    return m.grounded;
  }

  struct ContactCallback : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      if (p.getDistance() <= 0.0f) touching = true;  // shared volume, not a near miss
      return 0;
    }
    bool touching = false;
  };

  // Contacts as ours keeps them: a pair with a trigger and a moving collider, another owner, their
  // shapes overlapping; returns how many began or ended.
  std::size_t Step() {
    world_.computeOverlappingPairs();  // drops the pairs whose boxes parted
    now_.clear();
    for (Body* moving : moving_) {
      Body& d = *moving;
      auto* ghost = static_cast<btPairCachingGhostObject*>(d.object.get());
      btVector3 dlo, dhi;
      d.object->getCollisionShape()->getAabb(d.object->getWorldTransform(), dlo, dhi);
      const btBroadphasePairArray& pairs = ghost->getOverlappingPairCache()->getOverlappingPairArray();
      for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& pair = pairs[i];
        const auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* c = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        btCollisionObject* other = const_cast<btCollisionObject*>(a == d.object.get() ? c : a);
        const Body& o = *static_cast<const Body*>(other->getUserPointer());
        if (!(d.trigger || o.trigger) || (d.owner != 0 && d.owner == o.owner)) continue;
        if (o.moving && o.serial < d.serial) continue;  // found from the other side
        btVector3 olo, ohi;
        other->getCollisionShape()->getAabb(other->getWorldTransform(), olo, ohi);
        if (!TestAabbAgainstAabb2(dlo, dhi, olo, ohi)) continue;
        ContactCallback cb;
        world_.contactPairTest(d.object.get(), other, cb);
        if (!cb.touching) continue;
        const std::uint32_t x = std::min(d.serial, o.serial), y = std::max(d.serial, o.serial);
        now_.push_back(std::uint64_t{x} << 32 | y);
      }
    }
    std::sort(now_.begin(), now_.end());
    std::size_t changed = 0;
    std::size_t i = 0, j = 0;
    while (i < was_.size() || j < now_.size()) {
      if (j == now_.size() || (i < was_.size() && was_[i] < now_[j])) {
        // An ended contact counts unless a collider of the pair went (ours ends those silently).
        const std::uint32_t x = static_cast<std::uint32_t>(was_[i] >> 32),
                            y = static_cast<std::uint32_t>(was_[i]);
        if (bodies_[x].object && bodies_[y].object) ++changed;
        ++i;
      } else if (i == was_.size() || now_[j] < was_[i]) {
        ++changed;
        ++j;
      } else {
        ++i;
        ++j;
      }
    }
    was_.swap(now_);
    return changed;
  }

  struct BoxSearch : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
    std::vector<btCollisionObject*> found;
  };

  std::size_t Query(Vec3 centre, float radius, std::uint32_t mask, std::vector<std::uint32_t>& out) {
    out.clear();
    search_.found.clear();
    const btVector3 c = Bt(centre), r(radius, radius, radius);
    broadphase_.aabbTest(c - r, c + r, search_);
    for (btCollisionObject* o : search_.found) {
      const Body& b = *static_cast<const Body*>(o->getUserPointer());
      if (!(b.layerBit & mask)) continue;
      btVector3 lo, hi;
      o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
      if (!TestAabbAgainstAabb2(c - r, c + r, lo, hi)) continue;  // the ghosts' boxes are wider
      // The exact test: how far the ball's centre is from the solid (negative inside it). A contact
      // test of a sphere object misses the tiles it swallows whole.
      btGjkEpaSolver2::sResults result;
      const auto* shape = static_cast<const btConvexShape*>(o->getCollisionShape());
      if (btGjkEpaSolver2::SignedDistance(c, 0.0f, shape, o->getWorldTransform(), result) <= radius)
        out.push_back(b.serial);
    }
    std::sort(out.begin(), out.end());
    return out.size();
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_;
  btGhostPairCallback ghostPairs_;
  std::vector<Body> bodies_;  // by the colliders' numbers; never grows, so pointers to them hold
  std::vector<Body*> moving_;
  std::map<std::tuple<int, float, float, float, float, float>, std::unique_ptr<btCollisionShape>> shapes_;
  BoxSearch search_;
  std::vector<std::uint32_t> lastHits_;
  std::vector<std::uint64_t> now_, was_;
  bool fresh_ = false;
};

// ---------------------------------------------------------------------------------------------------
// Runs
// ---------------------------------------------------------------------------------------------------

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Measured {
  double seconds = 0;  // the median run
  Tally tally;
};

template <class Engine, class... Args>
Measured Run(const char* workload, const Recording& r, int runs, Args... args) {
  std::vector<double> times;
  Tally last;
  for (int i = 0; i < runs; ++i) {
    auto e = std::make_unique<Engine>(r, args...);
    last = Replay(*e, r);
    times.push_back(last.seconds);
  }
  const Measured m{Median(times), last};
  std::printf("%-14s %-7s median %9.2f ms of %d runs  moves %zu grounded %zu contact_changes %zu hits %zu\n",
              workload, Engine::kName, m.seconds * 1e3, runs, last.moves, last.grounded, last.events,
              last.hits);
  std::fflush(stdout);
  return m;
}

// Every query of the workload on both engines; the ones whose answers differ are reported.
int CheckQueries(const Recording& r) {
  Ours o(r, true);
  Bullet b(r);
  std::vector<std::uint32_t> x, y;
  Tally t;
  int queries = 0, bad = 0;
  for (const Call& c : r.calls) {
    if (c.op != Op::Query) {
      if (c.op != Op::Add && c.op != Op::AddMover) o.LevelMade(), b.LevelMade();
      o.Do(r, c, t);
      b.Do(r, c, t);
      continue;
    }
    ++queries;
    o.Do(r, c, t);
    b.Do(r, c, t);
    o.LastHits(x);
    b.LastHits(y);
    if (x != y && bad++ < 3) {
      std::printf("query %d at (%.2f %.2f %.2f) radius %.2f: ours %zu bullet %zu\n", queries, c.v.x, c.v.y,
                  c.v.z, c.radius, x.size(), y.size());
      int shown = 0;
      for (std::uint32_t n : x)
        if (std::find(y.begin(), y.end(), n) == y.end() && shown++ < 4) {
          for (const Call& a : r.calls)
            if ((a.op == Op::Add) && a.target == n) {
              const ColliderDesc& d = r.colliders[a.arg];
              std::printf("  ours only: %u kind %d at (%.2f %.2f %.2f) r %.3f h %.3f trigger %d layer %d\n",
                          n, static_cast<int>(d.shape.kind), d.position.x, d.position.y, d.position.z,
                          d.shape.radius, d.shape.height, d.isTrigger, d.layer);
            }
        }
    }
  }
  std::printf("queries %d mismatches %d\n", queries, bad);
  return bad == 0 ? 0 : 1;
}

}  // namespace
}  // namespace crumble

int main(int argc, char** argv) {
  using namespace crumble;
  const Recording rounds = RecordRounds(3);
  const Recording arena = Only(rounds, false);
  const Recording queries = Only(rounds, true);
  if (argc > 1 && std::string(argv[1]) == "--check") return CheckQueries(queries);
  const Recording crowd = RecordCrowd(rounds, 18, 1000, 250);
  if (argc > 1 && std::string(argv[1]) == "--ours") {
    // Ours alone, for profiling: both workloads, or the one named, as many runs as asked.
    const std::string only = argc > 2 ? argv[2] : "";
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    if (only != "crowd") (void)Run<Ours>("game_arena", arena, runs);
    if (only != "game_arena") (void)Run<Ours>("crowd", crowd, runs);
    return 0;
  }

  constexpr int kRuns = 5;
  constexpr int kCrowdRuns = 3;
  const Measured ga = Run<Ours>("game_arena", arena, kRuns);
  const Measured gb = Run<Bullet>("game_arena", arena, kRuns);
  const Measured qa = Run<Ours>("queries", queries, kRuns, true);
  const Measured qp = Run<Ours>("queries_plain", queries, kRuns, false);
  const Measured qb = Run<Bullet>("queries", queries, kRuns);
  const Measured ca = Run<Ours>("crowd", crowd, kCrowdRuns);
  const Measured cb = Run<Bullet>("crowd", crowd, kCrowdRuns);

  std::printf("ratio game_arena %.4f\n", ga.seconds / gb.seconds);
  std::printf("ratio queries %.4f\n", qa.seconds / qb.seconds);
  std::printf("ratio queries_plain %.4f\n", qp.seconds / qb.seconds);
  std::printf("ratio crowd %.4f\n", ca.seconds / cb.seconds);
  auto perMover = [](const Measured& m) { return m.seconds / static_cast<double>(m.tally.moves) * 1e9; };
  std::printf("per_mover_step_ns ours movers=21 %.1f movers=1000 %.1f scaling %.3f\n", perMover(ga),
              perMover(ca), perMover(ca) / perMover(ga));
  std::printf("per_mover_step_ns bullet movers=21 %.1f movers=1000 %.1f scaling %.3f\n", perMover(gb),
              perMover(cb), perMover(cb) / perMover(gb));
  return 0;
}
