// Exact shape tests against brute force: closest points, bounds, overlaps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/physics/Shapes.h"

namespace crumble {
namespace {

constexpr float kPi = 3.14159265f;

// The hexagon's outline, densely sampled: the brute-force answer to "closest point of the prism".
Vec3 BruteClosestOnPrism(const WorldShape& s, Vec3 p) {
  const Vec3 local = s.ToLocal(p);
  const float r = s.half.x;
  // Inside the hexagon (by its six sides) the closest point is straight above or below.
  bool inside = true;
  for (int k = 0; k < 6; ++k) {
    const float a = glm::radians(60.0f * k);
    if (local.x * std::cos(a) + local.z * std::sin(a) > s.half.z) inside = false;
  }
  Vec3 best = local;
  if (!inside) {
    float bestD = 1e30f;
    for (int k = 0; k < 6; ++k) {
      const float a0 = glm::radians(90.0f + 60.0f * k), a1 = glm::radians(90.0f + 60.0f * (k + 1));
      const Vec2 c0(r * std::cos(a0), r * std::sin(a0)), c1(r * std::cos(a1), r * std::sin(a1));
      for (int i = 0; i <= 2000; ++i) {
        const Vec2 q = glm::mix(c0, c1, i / 2000.0f);
        const float d = (q.x - local.x) * (q.x - local.x) + (q.y - local.z) * (q.y - local.z);
        if (d < bestD) {
          bestD = d;
          best = Vec3(q.x, 0.0f, q.y);
        }
      }
    }
  }
  best.y = std::clamp(local.y, -s.half.y, s.half.y);
  return s.center + s.DirToWorld(best);
}

TEST(Shapes, PrismIsPointyToppedWithACornerAlongZ) {
  const WorldShape s = MakeWorldShape(ShapeDesc::Hex(1.0f, 0.4f), Vec3(0.0f), Quat(1, 0, 0, 0));
  const Aabb b = ShapeBounds(s);
  EXPECT_NEAR(b.max.z, 1.0f, 1e-5f);
  EXPECT_NEAR(b.max.x, std::sqrt(3.0f) * 0.5f, 1e-5f);
  EXPECT_NEAR(b.max.y, 0.2f, 1e-6f);
  EXPECT_TRUE(OverlapsSphere(s, Vec3(0.0f, 0.0f, 0.999f), 0.0f));
  EXPECT_FALSE(OverlapsSphere(s, Vec3(0.8f, 0.0f, 0.6f), 0.0f));  // past the slanted side
}

TEST(Shapes, ClosestPointOnTurnedPrismMatchesBruteForce) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-2.5f, 2.5f);
  for (int turn = 0; turn < 4; ++turn) {
    const Quat q = glm::angleAxis(0.4f * turn, kWorldUp);
    const WorldShape s = MakeWorldShape(ShapeDesc::Hex(1.1f, 0.4f), Vec3(3.0f, -1.0f, 2.0f), q);
    for (int i = 0; i < 60; ++i) {
      const Vec3 p = s.center + Vec3(u(rng), u(rng) * 0.3f, u(rng));
      const Vec3 got = ClosestPointOnCore(s, p);
      const Vec3 want = BruteClosestOnPrism(s, p);
      EXPECT_NEAR(glm::length(got - p), glm::length(want - p), 2e-3f) << "turn " << turn << " point " << i;
    }
  }
}

TEST(Shapes, BoundsHoldEveryCornerAndTouchOnEachSide) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < 50; ++i) {
    const Quat q = glm::normalize(Quat(u(rng), u(rng), u(rng), u(rng)));
    const WorldShape box = MakeWorldShape(ShapeDesc::Box(Vec3(0.5f, 1.0f, 0.2f)), Vec3(u(rng)), q);
    const Aabb b = ShapeBounds(box);
    Vec3 lo(1e9f), hi(-1e9f);
    for (int c = 0; c < 8; ++c) {
      const Vec3 l((c & 1) ? 0.5f : -0.5f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 0.2f : -0.2f);
      const Vec3 w = box.center + box.DirToWorld(l);
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
    EXPECT_LT(glm::length(lo - b.min), 1e-4f);
    EXPECT_LT(glm::length(hi - b.max), 1e-4f);

    const WorldShape cap = MakeWorldShape(ShapeDesc::Capsule(0.3f, 2.0f), Vec3(0.0f), q);
    const Aabb cb = ShapeBounds(cap);
    const Vec3 tipHi = glm::max(cap.SegmentA(), cap.SegmentB()) + Vec3(0.3f);
    EXPECT_LT(glm::length(tipHi - cb.max), 1e-4f);
  }
}

// The unturned pose (every character's) is worked out apart from the rest: it gives what the general
// case gives an unturned pose it does not recognise as such (one written with a negative zero).
TEST(Shapes, AnUnturnedShapeIsTheGeneralCasesAnswer) {
  const Quat plain(1.0f, 0.0f, 0.0f, 0.0f), general(1.0f, -0.0f, 0.0f, -0.0f);
  for (const ShapeDesc& d :
       {ShapeDesc::Capsule(0.3f, 1.2f), ShapeDesc::Box(Vec3(0.5f, 0.2f, 0.7f), Vec3(0, 0.1f, 0)),
        ShapeDesc::Sphere(0.4f)}) {
    const Vec3 p(12.5f, -3.25f, 0.75f);
    const WorldShape a = MakeWorldShape(d, p, plain), b = MakeWorldShape(d, p, general);
    EXPECT_EQ(a.upright, b.upright);
    EXPECT_EQ(a.center, b.center);
    EXPECT_EQ(a.half, b.half);
    EXPECT_EQ(a.axisX, b.axisX);
    EXPECT_EQ(a.axisY, b.axisY);
    EXPECT_EQ(a.axisZ, b.axisZ);
  }
}

struct OverlapCase {
  const char* name;
  ShapeDesc a;
  Vec3 pa;
  Quat qa;
  ShapeDesc b;
  Vec3 pb;
  Quat qb;
  bool overlap;
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
  *os << c.name;
}

class ShapeOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(ShapeOverlap, AgreesBothWays) {
  const OverlapCase& c = GetParam();
  const WorldShape a = MakeWorldShape(c.a, c.pa, c.qa);
  const WorldShape b = MakeWorldShape(c.b, c.pb, c.qb);
  EXPECT_EQ(Overlaps(a, b), c.overlap);
  EXPECT_EQ(Overlaps(b, a), c.overlap);
}

const Quat kId(1, 0, 0, 0);
const Quat kYaw30 = glm::angleAxis(kPi / 6.0f, kWorldUp);
const Quat kTilt = glm::angleAxis(kPi / 4.0f, glm::normalize(Vec3(1, 0, 1)));
const float kApothem = std::sqrt(3.0f) * 0.5f;

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeOverlap,
    ::testing::Values(
        // Neighbouring tiles in a row touch flat to flat; a little apart they do not.
        OverlapCase{"tilesTouch", ShapeDesc::Hex(1, 0.4f), Vec3(0), kId, ShapeDesc::Hex(1, 0.4f),
                    Vec3(2 * kApothem - 1e-4f, 0, 0), kId, true},
        OverlapCase{"tilesApart", ShapeDesc::Hex(1, 0.4f), Vec3(0), kId, ShapeDesc::Hex(1, 0.4f),
                    Vec3(2 * kApothem + 1e-3f, 0, 0), kId, false},
        // Turned by 30°, the second tile points a corner at the first one's flat side.
        OverlapCase{"cornerToFlat", ShapeDesc::Hex(1, 0.4f), Vec3(0), kId, ShapeDesc::Hex(1, 0.4f),
                    Vec3(kApothem + 1.0f - 1e-3f, 0, 0), kYaw30, true},
        OverlapCase{"cornerToFlatApart", ShapeDesc::Hex(1, 0.4f), Vec3(0), kId, ShapeDesc::Hex(1, 0.4f),
                    Vec3(kApothem + 1.0f + 1e-3f, 0, 0), kYaw30, false},
        OverlapCase{"stackedTiles", ShapeDesc::Hex(1, 0.4f), Vec3(0), kId, ShapeDesc::Hex(1, 0.4f),
                    Vec3(0.3f, 0.41f, 0), kId, false},
        OverlapCase{"capsuleOverCorner", ShapeDesc::Capsule(0.5f, 2), Vec3(0, 1.0f, 1.2f), kId,
                    ShapeDesc::Hex(1, 0.4f), Vec3(0), kId, true},
        OverlapCase{"capsuleBesideCorner", ShapeDesc::Capsule(0.5f, 2), Vec3(0, 1.0f, 1.6f), kId,
                    ShapeDesc::Hex(1, 0.4f), Vec3(0), kId, false},
        OverlapCase{"tiltedCapsuleIntoBox", ShapeDesc::Capsule(0.1f, 3), Vec3(0.6f, 0, 0), kTilt,
                    ShapeDesc::Box(Vec3(0.5f)), Vec3(0), kId, true},
        OverlapCase{"tiltedCapsulePastBox", ShapeDesc::Capsule(0.1f, 3), Vec3(2.4f, 0, 0), kTilt,
                    ShapeDesc::Box(Vec3(0.5f)), Vec3(0), kId, false},
        // Two cubes edge to crossed edge: only the axis across both edges separates them.
        OverlapCase{"edgeAxisSeparates", ShapeDesc::Box(Vec3(0.5f)), Vec3(0),
                    glm::angleAxis(kPi / 4, kWorldForward), ShapeDesc::Box(Vec3(0.5f)),
                    Vec3(std::sqrt(2.0f) + 0.01f, 0, 0), glm::angleAxis(kPi / 4, kWorldUp), false},
        OverlapCase{"edgesCross", ShapeDesc::Box(Vec3(0.5f)), Vec3(0), glm::angleAxis(kPi / 4, kWorldForward),
                    ShapeDesc::Box(Vec3(0.5f)), Vec3(std::sqrt(2.0f) - 0.01f, 0, 0),
                    glm::angleAxis(kPi / 4, kWorldUp), true},
        OverlapCase{"boxCornerInTile", ShapeDesc::Box(Vec3(0.3f)), Vec3(0, 0.45f, 0), kTilt,
                    ShapeDesc::Hex(1, 0.4f), Vec3(0), kId, true},
        OverlapCase{"spheresTouch", ShapeDesc::Sphere(1), Vec3(0), kId, ShapeDesc::Sphere(0.5f),
                    Vec3(1.5f, 0, 0), kId, true},
        OverlapCase{"sphereNearCapsuleTip", ShapeDesc::Sphere(0.5f), Vec3(0, 2.05f, 0), kId,
                    ShapeDesc::Capsule(0.5f, 3), Vec3(0), kId, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A character's capsule over a turned tile, near it and far from the origin (a field of many arenas):
// the overlap test gives the answer of the exact distance from the capsule's axis to the prism, also
// where the axis passes close to the prism's side middles or corners, or its tip close to the top.
TEST(Shapes, CapsuleOverATileAgreesWithTheExactDistance) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int overlapping = 0;
  for (const Vec3 origin : {Vec3(0.0f), Vec3(310.0f, 4.0f, -270.0f)}) {
    for (int i = 0; i < 4000; ++i) {
      const WorldShape tile =
          MakeWorldShape(ShapeDesc::Hex(0.7f, 0.4f), origin, glm::angleAxis(u(rng) * kPi, kWorldUp));
      const WorldShape cap = MakeWorldShape(ShapeDesc::Capsule(0.3f, 1.2f), origin, kId);
      // Around the boundaries the quick answers stop at: the side middles, the corners, and each of
      // those grown by the radius; the height where the tip meets the top.
      const float rims[] = {tile.half.z, tile.half.x, tile.half.z + 0.3f, tile.half.x + 0.3f};
      const float rho = rims[i % 4] + u(rng) * (i % 8 < 4 ? 1e-3f : 0.3f);
      const float a = u(rng) * kPi;
      const float y = 0.4f + 0.3f + 0.3f + u(rng) * (i % 3 ? 0.01f : 0.5f);
      WorldShape at = cap;
      at.center = origin + Vec3(rho * std::cos(a), y * (i % 2 ? 1.0f : -1.0f), rho * std::sin(a));
      const bool exact = VerticalSegmentContact(tile, at.center, at.half.y).distance <= at.Radius();
      overlapping += exact;
      ASSERT_EQ(Overlaps(at, tile), exact) << "case " << i << " at " << rho << ", " << y;
      ASSERT_EQ(Overlaps(tile, at), exact) << "case " << i;
    }
  }
  EXPECT_GT(overlapping, 300);  // both answers really come up
}

// A ball query's answer for a shape, worked out in full or with the ball's and the shape's parts of the
// tolerance kept apart: both say what the exact test says, and it still holds wherever the ball's centre
// goes within the margin given (the balls are sampled around the rims the quick answers stop at).
TEST(Shapes, SphereAnswerIsTheExactOneAndHoldsWithinItsMargin) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int meets = 0;
  for (const Vec3 origin : {Vec3(0.0f), Vec3(310.0f, 8.9f, -270.0f)}) {
    for (int i = 0; i < 4000; ++i) {
      const WorldShape tile = i % 5 == 4 ? MakeWorldShape(ShapeDesc::Box(Vec3(0.5f, 0.2f, 0.7f)), origin, kId)
                                         : MakeWorldShape(ShapeDesc::Hex(0.7f, 0.35f), origin,
                                                          glm::angleAxis(u(rng) * kPi, kWorldUp));
      const float radius = 3.0f + u(rng);
      const float rims[] = {tile.half.z, tile.half.x, 0.0f};
      const float rho = radius + rims[i % 3] + u(rng) * (i % 8 < 4 ? 2e-3f : 0.4f);
      const float a = u(rng) * kPi;
      const float y = i % 4 == 0 ? tile.half.y + radius + u(rng) * 1e-3f : u(rng) * 1.5f;
      const Vec3 centre = origin + Vec3(rho * std::cos(a), y, rho * std::sin(a));
      const bool exact = OverlapsSphereExactly(tile, centre, radius);
      meets += exact;
      const SphereAnswer full = AnswerSphere(tile, centre, radius);
      const SphereAnswer kept = AnswerSphere(tile, ShapeScale(tile), SphereProbe::Of(centre, radius));
      ASSERT_EQ(full.meets, exact) << "case " << i;
      ASSERT_EQ(kept.meets, exact) << "case " << i;
      if (kept.margin <= 0.0f) continue;
      for (int k = 0; k < 4; ++k) {
        const Vec3 dir = glm::normalize(Vec3(u(rng), u(rng), u(rng)) + Vec3(1e-3f));
        const Vec3 moved = centre + dir * (kept.margin * (k == 0 ? 0.999f : std::abs(u(rng))));
        ASSERT_EQ(OverlapsSphereExactly(tile, moved, radius), exact) << "case " << i << " moved " << k;
      }
    }
  }
  EXPECT_GT(meets, 2000);  // both answers really come up
  EXPECT_LT(meets, 6000);
}

// Points sampled inside one polytope that fall inside the other prove an overlap the test must see.
TEST(Shapes, PolytopeOverlapNeverMissesASharedPoint) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int overlapping = 0;
  for (int i = 0; i < 300; ++i) {
    const WorldShape a = MakeWorldShape(ShapeDesc::Box(Vec3(0.6f, 0.3f, 0.4f)), Vec3(0.0f),
                                        glm::normalize(Quat(u(rng), u(rng), u(rng), u(rng))));
    const WorldShape b = MakeWorldShape(ShapeDesc::Hex(0.8f, 0.4f), Vec3(u(rng), u(rng), u(rng)) * 1.1f,
                                        glm::angleAxis(u(rng) * kPi, kWorldUp));
    bool shared = false;
    for (int k = 0; k < 400 && !shared; ++k) {
      const Vec3 p = a.center + a.DirToWorld(Vec3(u(rng) * 0.6f, u(rng) * 0.3f, u(rng) * 0.4f));
      shared = OverlapsSphere(b, p, 0.0f);
    }
    if (shared) {
      ++overlapping;
      EXPECT_TRUE(Overlaps(a, b)) << "case " << i;
    }
    // Shrunk apart along the line of centres until clearly separate, it must say so.
    const Vec3 away = glm::normalize(b.center - a.center + Vec3(1e-3f));
    WorldShape far = b;
    far.center = a.center + away * 2.0f;
    EXPECT_FALSE(Overlaps(a, far)) << "case " << i;
  }
  EXPECT_GT(overlapping, 30);  // the sample really exercises overlapping pairs
}

TEST(Shapes, SweepIsContinuousThroughAThinTile) {
  const WorldShape tile = MakeWorldShape(ShapeDesc::Hex(1.0f, 0.2f), Vec3(0.0f), kId);
  ShapeSweepHit hit;
  // A capsule 10 units up falling 20 units in one motion stops on the top face.
  ASSERT_TRUE(SweepUprightCapsule(tile, Vec3(0.2f, 10.0f, 0.1f), 0.5f, 0.5f, Vec3(0, -20, 0), 1.0f, hit));
  const float bottom = 10.0f - 20.0f * hit.t - 1.0f;
  EXPECT_NEAR(bottom, 0.1f, 2 * kContactTolerance);
  EXPECT_GT(bottom, 0.1f);  // never inside
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
  // Sideways, far past it: a miss; moving away while touching: free.
  EXPECT_FALSE(SweepUprightCapsule(tile, Vec3(0.0f, 10.0f, 0.0f), 0.5f, 0.5f, Vec3(5, 0, 0), 1.0f, hit));
  EXPECT_FALSE(
      SweepUprightCapsule(tile, Vec3(0.0f, 1.1f + 5e-5f, 0.0f), 0.5f, 0.5f, Vec3(1, 0.1f, 0), 1.0f, hit));
  EXPECT_TRUE(
      SweepUprightCapsule(tile, Vec3(0.0f, 1.1f + 5e-5f, 0.0f), 0.5f, 0.5f, Vec3(1, -0.1f, 0), 1.0f, hit));
  EXPECT_EQ(hit.t, 0.0f);
}

TEST(Shapes, SweepOntoATileRimReportsTheTopAsSupport) {
  const WorldShape tile = MakeWorldShape(ShapeDesc::Hex(1.0f, 0.4f), Vec3(0.0f), kId);
  ShapeSweepHit hit;
  // Lower sphere centre 0.3 beyond the flat side at x = √3/2: it lands on the rim, not the face.
  const float x = kApothem + 0.3f;
  ASSERT_TRUE(SweepUprightCapsule(tile, Vec3(x, 3.0f, 0.0f), 0.5f, 0.5f, Vec3(0, -5, 0), 1.0f, hit));
  EXPECT_GT(hit.normal.x, 0.5f);  // the contact leans outwards
  EXPECT_EQ(hit.support, kWorldUp);
  const float sphereY = 3.0f - 5.0f * hit.t - 0.5f;
  EXPECT_NEAR(sphereY, 0.2f + std::sqrt(0.25f - 0.09f), 1e-3f);
}

}  // namespace
}  // namespace crumble
