// The sphere query with a caller's cache: a ball drifting through a world that changes under it
// (colliders removed, added, moved, re-layered, made triggers, slots reused) must get, at every
// step, the same colliders in the same order as the query without a cache. In a world that holds
// still for a while the cache keeps each collider's answer until the ball has gone far enough for
// it to change, so those cases creep across many collider edges between the changes. The answer
// as user values, from a cache of its own, is the same list again, and so is the one read in place
// from a third cache, whose list of entries that meet the ball follows its answers. A ball that walks
// out of its list's box while nothing static came or changed takes the list along, answers and all.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace crumble {
namespace {

struct DriftCase {
  const char* name;
  unsigned seed;
  float step;  // how far the ball drifts per query: small steps reuse the list, large ones refill it
  std::uint32_t mask;
  QueryTriggers triggers;
  int changeEvery = 1;        // queries between two changes of the world
  bool sameRadius = false;    // one radius throughout, as a bot's search has
  bool nothingMoves = false;  // no collider ever moves: a floor that only loses and gains tiles
};

void PrintTo(const DriftCase& c, std::ostream* os) {
  *os << c.name;
}

class SphereQueryCacheTest : public ::testing::TestWithParam<DriftCase> {};

TEST_P(SphereQueryCacheTest, AnswersAsTheUncachedQueryWhileTheWorldChanges) {
  const DriftCase& p = GetParam();
  std::mt19937 rng(p.seed);
  std::uniform_real_distribution<float> pos(-8.0f, 8.0f), unit(-1.0f, 1.0f), size(0.2f, 1.2f);
  std::uint64_t nextUser = 1000;
  auto randomDesc = [&] {
    ColliderDesc d;
    d.user = nextUser++;
    d.position = Vec3(pos(rng), pos(rng) * 0.2f, pos(rng));
    switch (rng() % 4) {
      case 0:
        d.shape = ShapeDesc::Box(Vec3(size(rng), size(rng), size(rng)));
        break;
      case 1:
        d.shape = ShapeDesc::Capsule(size(rng) * 0.5f, 1.0f + size(rng));
        break;
      default:
        d.shape = ShapeDesc::Hex(size(rng), size(rng) * 0.5f);
        break;
    }
    d.rotation = glm::normalize(Quat(unit(rng), unit(rng), unit(rng), unit(rng)));
    d.layer = static_cast<int>(rng() % 3);
    d.isTrigger = rng() % 3 == 0;
    d.moving = !p.nothingMoves && rng() % 10 == 0;
    return d;
  };
  PhysicsWorld world{2.0f};
  std::vector<ColliderId> ids;
  for (int i = 0; i < 400; ++i) ids.push_back(world.Add(randomDesc()));

  SphereQueryCache cache, usersCache, keptCache;
  std::vector<std::uint64_t> keptUsers, keptAnswered;
  std::uint64_t keptAnswers = ~std::uint64_t{0};
  std::size_t readInPlace = 0;
  std::vector<ColliderId> cached, plain;
  std::vector<std::uint64_t> users, plainUsers;
  Vec3 centre(0.0f);
  std::size_t nonEmpty = 0;
  for (int q = 0; q < 2000; ++q) {
    // The world changes between queries, one way or another.
    const std::size_t k = rng() % ids.size();
    switch (q % p.changeEvery == 0 ? rng() % 6 : 5) {
      case 0: {
        world.Remove(ids[k]);
        ColliderDesc d = randomDesc();
        d.moving = !p.nothingMoves && rng() % 2 == 0;  // the freed slot again, perhaps for a moving one
        ids[k] = world.Add(d);
        break;
      }
      case 1:
        world.Remove(ids[k]);
        break;
      case 2:
        if (world.IsValid(ids[k]) && !p.nothingMoves)
          world.SetPose(ids[k], Vec3(pos(rng), 0.0f, pos(rng)), Quat(1, 0, 0, 0));
        break;
      case 3:
        if (world.IsValid(ids[k])) world.SetLayer(ids[k], static_cast<int>(rng() % 3));
        break;
      case 4:
        if (world.IsValid(ids[k])) world.SetTrigger(ids[k], rng() % 2 == 0);
        break;
      default:
        break;  // nothing changed: the list is read as it is
    }
    centre += Vec3(unit(rng), unit(rng) * 0.2f, unit(rng)) * p.step;
    centre = glm::clamp(centre, Vec3(-8.0f), Vec3(8.0f));
    const float radius = p.sameRadius ? 2.8f : 2.5f + 0.5f * unit(rng);
    world.OverlapSphere(centre, radius, p.mask, cached, p.triggers, cache);
    world.OverlapSphere(centre, radius, p.mask, plain, p.triggers);
    ASSERT_EQ(cached, plain) << "query " << q;
    world.OverlapSphereUsers(centre, radius, p.mask, users, p.triggers, usersCache);
    plainUsers.clear();
    for (ColliderId id : plain) plainUsers.push_back(world.User(id));
    ASSERT_EQ(users, plainUsers) << "query " << q;
    // Read in place when nothing moving is on the layers asked about, else handed out as a list.
    // The entries that meet it are listed as well, and a caller that saw the count of changed
    // answers stand still may keep what it made of them.
    if (world.OverlapSphereKept(centre, radius, p.mask, p.triggers, keptCache, keptUsers)) {
      keptUsers.clear();
      std::vector<std::uint32_t> hitEntries;
      for (std::size_t i = 0; i < keptCache.size(); ++i) {
        if (!keptCache.HitAt(i)) continue;
        keptUsers.push_back(keptCache.UserAt(i));
        hitEntries.push_back(static_cast<std::uint32_t>(i));
      }
      ASSERT_EQ(keptCache.HitEntries(), hitEntries) << "query " << q;
      if (keptCache.answers == keptAnswers) {
        ASSERT_EQ(keptUsers, keptAnswered) << "query " << q;
      }
      keptAnswers = keptCache.answers;
      keptAnswered = keptUsers;
      ++readInPlace;
    } else {
      keptAnswers = ~std::uint64_t{0};
    }
    ASSERT_EQ(keptUsers, plainUsers) << "query " << q;
    if (!plain.empty()) ++nonEmpty;
  }
  EXPECT_GT(nonEmpty, 500u) << "the ball should meet something much of the time";
  if (p.nothingMoves) {
    EXPECT_EQ(readInPlace, 2000u) << "with nothing moving every answer is read in place";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drifts, SphereQueryCacheTest,
    ::testing::Values(DriftCase{"Creeping", 3, 0.05f, ~0u, QueryTriggers::Include},
                      DriftCase{"Walking", 4, 0.3f, 0b011u, QueryTriggers::Include},
                      DriftCase{"Leaping", 5, 2.0f, ~0u, QueryTriggers::Ignore},
                      DriftCase{"OneLayerNoTriggers", 6, 0.1f, 0b100u, QueryTriggers::Ignore},
                      DriftCase{"StillWorldCreeping", 7, 0.02f, ~0u, QueryTriggers::Include, 100, true},
                      DriftCase{"StillWorldWalking", 8, 0.15f, 0b011u, QueryTriggers::Include, 40, true},
                      // No answer is worked out again: only the world's changes can alter the list.
                      DriftCase{"StandingStill", 9, 0.0f, ~0u, QueryTriggers::Include, 1, true},
                      DriftCase{"FloorCreeping", 10, 0.05f, ~0u, QueryTriggers::Include, 10, true, true},
                      DriftCase{"FloorLeaping", 11, 1.0f, 0b011u, QueryTriggers::Include, 3, true, true},
                      // Out of its box every few queries with the floor unchanged: the list moves with
                      // the ball, keeping the answers it holds, many times between two changes.
                      DriftCase{"FloorWalking", 12, 0.4f, ~0u, QueryTriggers::Include, 150, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble
