// A mover keeps its list of nearby solids while tiles go around it. Played against a world that makes
// every mover look around afresh after each going, it must give the very same moves, bit for bit: the
// same solids, and ties between equally near ones settled in the same order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

// The game's capsule and tiles.
constexpr MoverSettings kCapsule{1.2f, 0.3f, 0.05f, 0.3f, 45.0f};
constexpr float kTileRadius = 0.7f;
constexpr int kSide = 12;           // tiles along each edge of the terraced field
constexpr float kFarAway = 200.0f;  // a second field there, out of every mover's reach
constexpr float kFall = -0.2f;      // per step
constexpr float kWalk = 0.09f;

// One world of the pair. The reference makes its movers look around afresh after every going, by a
// change to a far collider (any static change does that).
struct World {
  explicit World(bool fresh) : fresh(fresh) {
    poke = world.Add(ColliderDesc{ShapeDesc::Box(Vec3(0.5f)), Vec3(-kFarAway)});
    for (const float offset : {0.0f, kFarAway}) {
      for (int r = 0; r < kSide; ++r)
        for (int q = 0; q < kSide; ++q) {
          // Terraces: some steps up are taken, the others are walls to be pushed against.
          const float height = static_cast<float>((q * 7 + r * 3) % 5) * 0.18f;
          const Vec3 centre(
              offset + static_cast<float>(q) * 1.5f * kTileRadius, height - 0.2f,
              static_cast<float>(r) * 1.7320508f * kTileRadius + (q % 2) * 0.8660254f * kTileRadius);
          Tile t;
          t.solid = world.Add(ColliderDesc{ShapeDesc::Hex(kTileRadius, 0.4f), centre});
          ColliderDesc touch{ShapeDesc::Hex(kTileRadius, 0.6f), centre};
          touch.isTrigger = true;
          t.touch = world.Add(touch);
          t.top = centre + Vec3(0.0f, 0.2f, 0.0f);
          (offset == 0.0f ? near : far).push_back(t);
        }
    }
    for (int j = 0; j < 16; ++j) {
      MoverDesc d{kCapsule, Start(j)};
      d.owner = static_cast<std::uint32_t>(j + 1);
      movers.push_back(world.AddMover(d));
    }
  }

  struct Tile {
    ColliderId solid, touch;
    Vec3 top;
  };

  [[nodiscard]] Vec3 Start(int j) const {
    return near[static_cast<std::size_t>(j * 17 + 5) % near.size()].top + Vec3(0.0f, 0.7f, 0.0f);
  }
  void Remove(ColliderId id) {
    world.Remove(id);
    if (fresh) world.SetLayer(poke, 0);
  }
  void RemoveTile(Tile& t) {
    Remove(t.solid);
    Remove(t.touch);
  }
  // The standing tile nearest the point, or null.
  Tile* Nearest(std::vector<Tile>& tiles, Vec3 at) {
    Tile* best = nullptr;
    float bestD = 1e9f;
    for (Tile& t : tiles) {
      if (!world.IsValid(t.solid)) continue;
      const float d = glm::length(Vec3(t.top.x - at.x, 0.0f, t.top.z - at.z));
      if (d < bestD) {
        bestD = d;
        best = &t;
      }
    }
    return best;
  }

  bool fresh;
  PhysicsWorld world;
  ColliderId poke;
  std::vector<Tile> near, far;
  std::vector<ColliderId> movers;
};

// What goes, and when: called before each mover's move (mover j of step `step`).
using Crumble = std::function<void(World&, int step, int j)>;

struct CacheCase {
  std::string name;
  Crumble crumble;
};

void PrintTo(const CacheCase& c, std::ostream* os) {
  *os << c.name;
}

class MoverCache : public ::testing::TestWithParam<CacheCase> {};

TEST_P(MoverCache, KeptListMovesExactlyAsAFreshLook) {
  World kept(false), fresh(true);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  std::vector<Vec3> heading(kept.movers.size());
  int tiedSteps = 0;
  for (int step = 0; step < 1000; ++step) {
    for (std::size_t j = 0; j < kept.movers.size(); ++j) {
      if (step % 25 == 0) {
        const float a = angle(rng);
        heading[j] = Vec3(std::cos(a) * kWalk, 0.0f, std::sin(a) * kWalk);
      }
      GetParam().crumble(kept, step, static_cast<int>(j));
      GetParam().crumble(fresh, step, static_cast<int>(j));
      const Vec3 delta = heading[j] + Vec3(0.0f, kFall, 0.0f);
      const CollisionFlags a = kept.world.Move(kept.movers[j], delta);
      const CollisionFlags b = fresh.world.Move(fresh.movers[j], delta);
      const Vec3 pa = kept.world.MoverPosition(kept.movers[j]);
      const Vec3 pb = fresh.world.MoverPosition(fresh.movers[j]);
      ASSERT_EQ(std::memcmp(&pa, &pb, sizeof(Vec3)), 0)
          << "step " << step << " mover " << j << ": kept (" << pa.x << " " << pa.y << " " << pa.z
          << ") fresh (" << pb.x << " " << pb.y << " " << pb.z << ")";
      ASSERT_EQ(a, b) << "step " << step << " mover " << j;
      tiedSteps += HasFlag(a, CollisionFlags::Below) && HasFlag(a, CollisionFlags::Sides);
      if (pa.y < -4.0f) {
        // Fell through a gap: back onto the field, in both.
        kept.world.SetPose(kept.movers[j], kept.Start(step % 16), Quat(1, 0, 0, 0));
        fresh.world.SetPose(fresh.movers[j], fresh.Start(step % 16), Quat(1, 0, 0, 0));
      }
    }
    kept.world.Step();
    fresh.world.Step();
  }
  // The field pushes movers into corners (floor and wall at once), where equally near hits differ.
  EXPECT_GT(tiedSteps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Goings, MoverCache,
    ::testing::Values(
        // The tile under a mover: in its list.
        CacheCase{"aSolidInTheListGoes",
                  [](World& w, int step, int j) {
                    if (step % 7 != 0 || j != step % 16) return;
                    if (World::Tile* t = w.Nearest(w.near, w.world.MoverPosition(w.movers[j])))
                      w.RemoveTile(*t);
                  }},
        // Only far tiles go: every list keeps all it holds, but ties are settled after the going.
        CacheCase{"aSolidOutsideEveryListGoes",
                  [](World& w, int step, int j) {
                    if (j == 0 && step % 3 == 0 && static_cast<std::size_t>(step / 3) < w.far.size())
                      w.RemoveTile(w.far[static_cast<std::size_t>(step / 3)]);
                  }},
        // A mover's slot of a gone tile is taken by a moving collider, then a static one comes back
        // where the tile was.
        CacheCase{"aGoneSolidsSlotIsReused",
                  [](World& w, int step, int j) {
                    if (j != 1 || step % 11 != 0) return;
                    World::Tile* t = w.Nearest(w.near, w.world.MoverPosition(w.movers[1]) + Vec3(0.6f, 0, 0));
                    if (!t) return;
                    const Vec3 top = t->top;
                    w.RemoveTile(*t);
                    ColliderDesc crate{ShapeDesc::Box(Vec3(0.2f)), top + Vec3(0.0f, 3.0f, 0.0f)};
                    crate.moving = true;
                    (void)w.world.Add(crate);
                    if (step % 22 == 0)
                      t->solid = w.world.Add(
                          ColliderDesc{ShapeDesc::Hex(kTileRadius, 0.4f), top - Vec3(0, 0.2f, 0)});
                  }},
        // Between one mover's move and the next one's, near the mover about to move.
        CacheCase{"goingsWithinAStep",
                  [](World& w, int step, int j) {
                    if ((step + j) % 5 != 0) return;
                    if (World::Tile* t =
                            w.Nearest(w.near, w.world.MoverPosition(w.movers[j]) + Vec3(0, 0, 0.9f)))
                      w.RemoveTile(*t);
                  }},
        // More at once than the goings the world remembers, far and near.
        CacheCase{"manyGoAtOnce",
                  [](World& w, int step, int j) {
                    if (j != 0 || step != 150) return;
                    for (World::Tile& t : w.far) w.RemoveTile(t);
                    for (std::size_t i = 0; i < w.near.size(); i += 3)
                      if (w.world.IsValid(w.near[i].solid)) w.RemoveTile(w.near[i]);
                  }}),
    TextNamed(&CacheCase::name));

}  // namespace
}  // namespace crumble
