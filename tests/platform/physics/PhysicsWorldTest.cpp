// Colliders, the grid and the sphere query, cross-checked against brute force on random worlds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

// Tagged items too: a query for one tag visits exactly the items of the whole walk with that tag, in
// the same order, through updates, refiles and retags.
TEST(SpatialGrid, QueryVisitsEachItemOnceInVisitOrderAndNeverMissesAnOverlap) {
  SpatialGrid grid(2.0f);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-30.0f, 30.0f), size(0.05f, 6.0f);
  std::vector<Aabb> boxes(400);
  std::vector<bool> filed(400, false), tagged(400, false);
  auto randomBox = [&] {
    const Vec3 c(pos(rng), pos(rng) * 0.3f, pos(rng));
    const Vec3 e(size(rng), size(rng) * 0.5f, size(rng));
    return Aabb{c - e, c + e};
  };
  // One far-out box forces the region to grow and everything to be refiled; a huge one goes on the
  // always-visited list.
  boxes[0] = Aabb{Vec3(500, 0, 500), Vec3(501, 1, 501)};
  boxes[1] = Aabb{Vec3(-200, -1, -200), Vec3(200, 0, 200)};
  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    if (i > 1) boxes[i] = randomBox();
    tagged[i] = i % 3 == 1;
    grid.Insert(i, boxes[i], tagged[i]);
    filed[i] = true;
  }
  for (int round = 0; round < 200; ++round) {
    const std::uint32_t i = 2 + rng() % 398;
    if (rng() % 4 == 0) {
      if (filed[i])
        grid.Remove(i);
      else
        grid.Insert(i, boxes[i], tagged[i]);
      filed[i] = !filed[i];
    } else if (rng() % 4 == 0) {
      tagged[i] = !tagged[i];
      if (filed[i]) grid.SetTag(i, tagged[i]);
    } else if (filed[i]) {
      boxes[i] = randomBox();
      grid.Update(i, boxes[i]);
    }
    const Aabb q = randomBox();
    std::vector<int> seen(boxes.size(), 0);
    std::vector<std::uint32_t> walk;
    grid.Query(q, [&](std::uint32_t item) {
      ++seen[item];
      walk.push_back(item);
    });
    // VisitOrder tells the walk's order without walking: after removals have shuffled cells too.
    for (std::size_t k = 1; k < walk.size(); ++k)
      ASSERT_LT(grid.VisitOrder(walk[k - 1], q), grid.VisitOrder(walk[k], q))
          << "items " << walk[k - 1] << " and " << walk[k] << ", round " << round;
    for (const bool tag : {false, true}) {
      std::vector<std::uint32_t> want, got;
      for (const std::uint32_t item : walk)
        if (tagged[item] == tag) want.push_back(item);
      grid.Query(q, tag, [&](std::uint32_t item) { got.push_back(item); });
      ASSERT_EQ(got, want) << "tag " << tag << ", round " << round;
    }
    for (std::uint32_t k = 0; k < boxes.size(); ++k) {
      ASSERT_LE(seen[k], 1) << "item " << k << " visited twice";
      if (filed[k] && boxes[k].Overlaps(q)) {
        ASSERT_EQ(seen[k], 1) << "item " << k << " missed, round " << round;
      }
      if (!filed[k]) {
        ASSERT_EQ(seen[k], 0) << "removed item " << k << " visited";
      }
    }
  }
}

// A random world of every shape kind, layer and solidity; half of it is removed and re-added on the way,
// so slots are reused and creation order differs from slot order.
class RandomWorld : public ::testing::TestWithParam<unsigned> {
 protected:
  void Build(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f), unit(-1.0f, 1.0f), size(0.2f, 1.5f);
    auto randomDesc = [&] {
      ColliderDesc d;
      d.position = Vec3(pos(rng), pos(rng) * 0.2f, pos(rng));
      d.rotation = glm::normalize(Quat(unit(rng), unit(rng), unit(rng), unit(rng)));
      switch (rng() % 4) {
        case 0:
          d.shape = ShapeDesc::Box(Vec3(size(rng), size(rng), size(rng)));
          break;
        case 1:
          d.shape = ShapeDesc::Hex(size(rng), size(rng) * 0.5f);
          break;
        case 2:
          d.shape = ShapeDesc::Capsule(size(rng) * 0.5f, size(rng) * 3.0f);
          break;
        default:
          d.shape = ShapeDesc::Sphere(size(rng));
          break;
      }
      d.layer = static_cast<int>(rng() % 4);
      d.isTrigger = rng() % 3 == 0;
      return d;
    };
    for (int i = 0; i < 600; ++i) ids.push_back(world.Add(randomDesc()));
    for (int i = 0; i < 600; i += 2) {
      world.Remove(ids[i]);
      ids[i] = world.Add(randomDesc());
    }
    // Some move after creation, so the grid refiles them.
    for (int i = 0; i < 600; i += 7) world.SetPose(ids[i], Vec3(pos(rng), 0.0f, pos(rng)), Quat(1, 0, 0, 0));
  }

  // Every live collider that passes the filters, by creation order: what the grid must reproduce.
  std::vector<ColliderId> Brute(Vec3 c, float r, std::uint32_t mask, QueryTriggers triggers) const {
    std::vector<ColliderId> all = ids;
    std::sort(all.begin(), all.end(),
              [&](ColliderId a, ColliderId b) { return world.Serial(a) < world.Serial(b); });
    std::vector<ColliderId> out;
    for (ColliderId id : all) {
      if (!((1u << world.Layer(id)) & mask)) continue;
      if (triggers == QueryTriggers::Ignore && world.IsTrigger(id)) continue;
      if (OverlapsSphere(world.Shape(id), c, r)) out.push_back(id);
    }
    return out;
  }

  PhysicsWorld world{2.0f};
  std::vector<ColliderId> ids;
};

TEST_P(RandomWorld, SphereQueryMatchesBruteForceSetAndOrder) {
  const unsigned seed = GetParam();
  Build(seed);
  {
    std::mt19937 rng(seed * 77);
    std::uniform_real_distribution<float> pos(-22.0f, 22.0f), rad(0.1f, 6.0f);
    std::vector<ColliderId> got;
    std::size_t nonEmpty = 0;
    for (int q = 0; q < 300; ++q) {
      const Vec3 c(pos(rng), pos(rng) * 0.2f, pos(rng));
      const float r = rad(rng);
      const std::uint32_t mask = q % 5 == 0 ? ~0u : (1u << (rng() % 4)) | (1u << (rng() % 4));
      const QueryTriggers t = q % 2 ? QueryTriggers::Include : QueryTriggers::Ignore;
      world.OverlapSphere(c, r, mask, got, t);
      const std::vector<ColliderId> want = Brute(c, r, mask, t);
      ASSERT_EQ(got, want) << "seed " << seed << " query " << q;
      nonEmpty += !got.empty();
    }
    EXPECT_GT(nonEmpty, 200u);
  }
}

TEST_P(RandomWorld, RemovedCollidersLeaveAtOnceAndTheirIdsGoStale) {
  Build(GetParam());
  const ColliderId gone = ids[3];
  const Aabb b = world.Bounds(gone);
  world.Remove(gone);
  EXPECT_FALSE(world.IsValid(gone));
  std::vector<ColliderId> got;
  world.OverlapSphere(b.Center(), 0.01f, ~0u, got);
  EXPECT_EQ(std::count(got.begin(), got.end(), gone), 0);
  // The slot is reused by the next collider, under a new generation.
  const ColliderId fresh = world.Add(ColliderDesc{ShapeDesc::Sphere(0.5f), b.Center()});
  EXPECT_EQ(fresh.index, gone.index);
  EXPECT_FALSE(world.IsValid(gone));
  world.OverlapSphere(b.Center(), 0.01f, ~0u, got);
  EXPECT_EQ(got.back(), fresh);  // the newest collider comes last
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWorld, ::testing::Values(1u, 2u, 3u), ValueNamed("Seed"));

TEST(PhysicsWorld, BoundsFollowThePose) {
  PhysicsWorld world;
  const ColliderId tile =
      world.Add(ColliderDesc{ShapeDesc::Hex(1.0f, 0.4f, Vec3(0, -0.2f, 0)), Vec3(3, 1, 2)});
  Aabb b = world.Bounds(tile);
  EXPECT_NEAR(b.min.y, 0.6f, 1e-6f);
  EXPECT_NEAR(b.max.y, 1.0f, 1e-6f);
  EXPECT_NEAR(b.max.z, 3.0f, 1e-6f);
  // A quarter turn brings a corner round to +x.
  world.SetPose(tile, Vec3(0.0f), glm::angleAxis(glm::radians(90.0f), kWorldUp));
  b = world.Bounds(tile);
  EXPECT_NEAR(b.max.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.max.z, std::sqrt(3.0f) * 0.5f, 1e-5f);
  std::vector<ColliderId> got;
  world.OverlapSphere(Vec3(3, 1, 2), 0.5f, ~0u, got);
  EXPECT_TRUE(got.empty());
  world.OverlapSphere(Vec3(0.95f, -0.1f, 0), 0.0f, ~0u, got);
  EXPECT_EQ(got.size(), 1u);
}

// A listener hears each call once, in order, with the ids the world gave out: a mover once as a mover
// (not also as the collider it is made of), a pose only when it changed, a mover's settings only
// when they changed, and a removal with the id as it was.
TEST(PhysicsWorld, ListenerHearsEveryCallOnceInOrder) {
  struct Log final : PhysicsListener {
    std::vector<std::string> lines;
    void Added(ColliderId id, const ColliderDesc&) override {
      lines.push_back("add " + std::to_string(id.index));
    }
    void AddedMover(ColliderId id, const MoverDesc&) override {
      lines.push_back("mover " + std::to_string(id.index));
    }
    void Removed(ColliderId id) override { lines.push_back("remove " + std::to_string(id.index)); }
    void Posed(ColliderId, Vec3, Quat) override { lines.push_back("pose"); }
    void Resettled(ColliderId, const MoverSettings& s) override {
      lines.push_back("settle " + std::to_string(s.radius));
    }
    void Moved(ColliderId, Vec3) override { lines.push_back("move"); }
    void Stepped() override { lines.push_back("step"); }
    void Queried(Vec3, float, std::uint32_t, QueryTriggers, const SphereQueryCache* cache) override {
      lines.push_back(cache ? "query cached" : "query");
    }
  } log;
  PhysicsWorld world;
  world.SetListener(&log);
  const ColliderId floor = world.Add(ColliderDesc{ShapeDesc::Box(Vec3(5, 0.5f, 5)), Vec3(0, -0.5f, 0)});
  MoverSettings settings;
  const ColliderId mover = world.AddMover(MoverDesc{settings, Vec3(0, 1.2f, 0)});
  world.SetMoverSettings(mover, settings);  // the same: nothing to tell, nothing changes
  settings.radius = 0.4f;
  world.SetMoverSettings(mover, settings);
  (void)world.Move(mover, Vec3(0.1f, -0.1f, 0));
  world.SetPose(floor, Vec3(0, -0.5f, 0), Quat(1, 0, 0, 0));  // where it is already
  world.Step();
  std::vector<ColliderId> hits;
  SphereQueryCache cache;
  world.OverlapSphere(Vec3(0), 1.0f, ~0u, hits);
  world.OverlapSphere(Vec3(0), 1.0f, ~0u, hits, QueryTriggers::Include, cache);
  world.Remove(floor);
  world.SetListener(nullptr);
  world.Remove(mover);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"add 0", "mover 1", "settle 0.400000", "move", "step",
                                                 "query", "query cached", "remove 0"}));
  EXPECT_EQ(world.size(), 0u);
}

}  // namespace
}  // namespace crumble
