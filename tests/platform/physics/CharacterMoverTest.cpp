// The character mover on tiles, walls, ledges and slopes: one body over a table of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

// Drives capsule movers through small worlds of boxes and hexagonal tiles and checks where they
// come to rest and what contacts they report. In the table cases a world is built first, then the
// mover is added and given the same displacement for a fixed number of steps, and the recorded
// flags and final position go to that case's own check. The tests after the table cover rims,
// pairs of movers and colliders a mover must ignore. Each test builds its own world, so no state
// passes between them, and the expected positions are worked out from the constants below.
constexpr float kSkin = 0.05f;
constexpr MoverSettings kMover{2.0f, 0.5f, kSkin, 0.3f, 45.0f};
// Capsule centre above a surface the mover rests on: half its height plus the skin gap.
constexpr float kRest = 1.0f + kSkin;
// The cosine of 30 degrees, which is the centre-to-side distance of a regular hexagon whose
// corners lie 1 from its centre. Two such tiles sharing a side have centres 1.732 apart.
constexpr float kApothem = 0.8660254f;
constexpr float kWalk = 0.09f;  // 4.5 units/s at 50 steps/s
constexpr float kFall = -0.3f;  // 15 units/s

// The thickness is the full height and the centre lies midway, so the top is at centre.y plus half
// the thickness: 0.2 for a default tile at the origin.
void Tile(PhysicsWorld& w, Vec3 centre, float thickness = 0.4f) {
  (void)w.Add(ColliderDesc{ShapeDesc::Hex(1.0f, thickness), centre});
}
// The corners describe the box before it is turned. Their midpoint becomes its position, so a
// rotated box no longer spans min to max.
void Box(PhysicsWorld& w, Vec3 min, Vec3 max, Quat rotation = Quat(1, 0, 0, 0)) {
  (void)w.Add(ColliderDesc{ShapeDesc::Box((max - min) * 0.5f), (min + max) * 0.5f, rotation});
}
// The top is at y = 0, so a mover resting here has its centre at kRest, 1.05.
void Floor(PhysicsWorld& w) {
  Box(w, Vec3(-20, -1, -20), Vec3(20, 0, 20));
}

struct MoveRun {
  Vec3 end{0.0f};
  std::vector<CollisionFlags> flags;  // per step
  // The step counts from 0 and is not range-checked, so it must be less than the number of moves
  // made.
  bool Grounded(std::size_t step) const { return HasFlag(flags[step], CollisionFlags::Below); }
  // Needs at least one recorded step, because size() - 1 wraps around on an empty list.
  bool Last() const { return Grounded(flags.size() - 1); }
  bool EverAirborne() const {
    for (std::size_t i = 0; i < flags.size(); ++i)
      if (!Grounded(i)) return true;
    return false;
  }
};

struct MoverCase {
  std::string name;
  std::function<void(PhysicsWorld&)> build;
  Vec3 start;
  Vec3 perStep;
  int steps;
  std::function<void(const MoveRun&)> check;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const MoverCase& c, std::ostream* os) {
  *os << c.name;
}

class Mover : public ::testing::TestWithParam<MoverCase> {};

TEST_P(Mover, Case) {
  const MoverCase& c = GetParam();
  PhysicsWorld world;
  c.build(world);
  const ColliderId m = world.AddMover(MoverDesc{kMover, c.start});
  MoveRun run;
  for (int i = 0; i < c.steps; ++i) run.flags.push_back(world.Move(m, c.perStep));
  run.end = world.MoverPosition(m);
  // The world's stored grounded state must agree with the flags returned by the last move,
  // whatever the case itself checks.
  EXPECT_EQ(world.IsGrounded(m), run.Last());
  c.check(run);
}

const Vec3 kStand(0.0f, 0.2f + kRest, 0.0f);  // on a 0.4-thick tile centred at the origin

INSTANTIATE_TEST_SUITE_P(
    Table, Mover,
    ::testing::Values(MoverCase{"standingOnATileIsGrounded", [](PhysicsWorld& w) { Tile(w, Vec3(0)); },
                                Vec3(0.1f, 0.2f + kRest + 0.02f, 0.1f), Vec3(0, kFall, 0), 10,
                                [](const MoveRun& r) {
                                  EXPECT_TRUE(r.Last());
                                  EXPECT_NEAR(r.end.y, 0.2f + kRest, 2 * kContactTolerance);
                                  // The tolerance is one-sided here: the mover may rest slightly
                                  // high but must not sink into the skin gap.
                                  EXPECT_GE(r.end.y, 0.2f + kRest);
                                  EXPECT_FLOAT_EQ(r.end.x, 0.1f);
                                }},
                      MoverCase{"walkingOffAnEdgeIsNotGrounded", [](PhysicsWorld& w) { Tile(w, Vec3(0)); },
                                kStand, Vec3(kWalk, kFall, 0), 40,
                                [](const MoveRun& r) {
                                  // After four moves x is 0.36, so the centre is still over the
                                  // tile.
                                  EXPECT_TRUE(r.Grounded(3));
                                  EXPECT_FALSE(r.Last());
                                  EXPECT_LT(r.end.y, 0.0f);
                                  EXPECT_NEAR(r.end.x, 40 * kWalk, 1e-3f);  // the rim never holds it back
                                }},
                      MoverCase{"fallingOntoALowerTileIsGroundedAgain",
                                [](PhysicsWorld& w) {
                                  Tile(w, Vec3(0));
                                  // The top of this tile is at -2.8, three units below the first.
                                  // Unhindered, 34 steps carry the mover to x = 3.06, close to
                                  // this tile's centre at 2.8.
                                  Tile(w, Vec3(2.8f, -3.0f, 0));
                                },
                                kStand, Vec3(kWalk, kFall, 0), 34,
                                [](const MoveRun& r) {
                                  EXPECT_TRUE(r.Grounded(3));
                                  // Dropping three units at 0.3 a step takes ten steps, so some of
                                  // them must report no ground.
                                  EXPECT_TRUE(r.EverAirborne());
                                  EXPECT_TRUE(r.Last());
                                  EXPECT_NEAR(r.end.y, -2.8f + kRest, 2 * kContactTolerance);
                                }},
                      MoverCase{"slidingAlongAWallKeepsTheMotionAlongIt",
                                [](PhysicsWorld& w) {
                                  Floor(w);
                                  Box(w, Vec3(2, 0, -20), Vec3(3, 3, 20));
                                },
                                Vec3(0, kRest, 0), Vec3(kWalk, kFall, kWalk), 40,
                                [](const MoveRun& r) {
                                  EXPECT_TRUE(r.Last());
                                  // The wall's face is at x = 2, so the centre must stop at 2 -
                                  // 0.5 - 0.05 = 1.45, although 40 free steps would reach 3.6.
                                  // This bound is strict so that the skin gap is kept, and the
                                  // next one allows only 0.001 of shortfall.
                                  EXPECT_LE(r.end.x, 2.0f - 0.5f - kSkin);
                                  EXPECT_GT(r.end.x, 2.0f - 0.5f - kSkin - 1e-3f);
                                  EXPECT_NEAR(r.end.z, 40 * kWalk, 1e-3f);
                                  // The mover still presses against the wall on the last step, so
                                  // the side contact has to be reported then too.
                                  EXPECT_TRUE(HasFlag(r.flags.back(), CollisionFlags::Sides));
                                }},
                      MoverCase{"climbsALedgeWithinTheStepOffset",
                                [](PhysicsWorld& w) {
                                  Floor(w);
                                  // The ledge is 0.25 high, under the step offset of 0.3. Its face
                                  // would hold the centre near x = 0.45, so ending past 2 shows
                                  // the mover got up and kept walking.
                                  Box(w, Vec3(1, 0, -5), Vec3(6, 0.25f, 5));
                                },
                                Vec3(0, kRest, 0), Vec3(kWalk, kFall, 0), 30,
                                [](const MoveRun& r) {
                                  EXPECT_TRUE(r.Last());
                                  EXPECT_NEAR(r.end.y, 0.25f + kRest, 2 * kContactTolerance);
                                  EXPECT_GT(r.end.x, 2.0f);
                                }},
                      MoverCase{"climbsTileEdgesOfAHigherTile",
                                [](PhysicsWorld& w) {
                                  Tile(w, Vec3(0));
                                  // Raised by 0.2, this tile has its top at 0.4. In 24 steps the
                                  // mover covers up to 2.16, past this tile's centre at 1.732.
                                  Tile(w, Vec3(2 * kApothem, 0.2f, 0));
                                },
                                kStand, Vec3(kWalk, kFall, 0), 24,
                                [](const MoveRun& r) {
                                  EXPECT_TRUE(r.Last());
                                  EXPECT_NEAR(r.end.y, 0.4f + kRest, 2 * kContactTolerance);
                                }},
                      MoverCase{"stoppedByALedgeAboveTheStepOffset",
                                [](PhysicsWorld& w) {
                                  Floor(w);
                                  Box(w, Vec3(1, 0, -5), Vec3(6, 0.45f, 5));
                                },
                                Vec3(0, kRest, 0), Vec3(kWalk, kFall, 0), 30,
                                [](const MoveRun& r) {
                                  EXPECT_TRUE(r.Last());
                                  EXPECT_NEAR(r.end.y, kRest, 2 * kContactTolerance);
                                  EXPECT_LT(r.end.x, 0.5f);
                                  // The rim at 0.45 meets the rounded bottom of the capsule, whose
                                  // lower hemisphere is centred at 0.55. With 0.55 of radius and
                                  // skin and 0.1 of height between them, the horizontal distance
                                  // is sqrt(0.3025 - 0.01) = 0.541, so the centre stops near 0.459
                                  // rather than at the 0.45 of a tall wall.
                                  EXPECT_GT(r.end.x, 0.45f);
                                }},
                      MoverCase{"stoppedByAWall",
                                [](PhysicsWorld& w) {
                                  Floor(w);
                                  Box(w, Vec3(1, 0, -5), Vec3(6, 3, 5));
                                },
                                Vec3(0, kRest, 0), Vec3(kWalk, kFall, 0), 30,
                                [](const MoveRun& r) {
                                  EXPECT_NEAR(r.end.y, kRest, 2 * kContactTolerance);
                                  // This wall is taller than the mover, so the straight side of
                                  // the capsule touches it and the stop is at 0.45.
                                  EXPECT_NEAR(r.end.x, 1.0f - 0.5f - kSkin, 1e-3f);
                                }},
                      MoverCase{"fallOfOneUnitPerStepLandsOnAThinTile",
                                [](PhysicsWorld& w) { Tile(w, Vec3(0), 0.2f); }, Vec3(0.2f, 20.0f, 0.1f),
                                Vec3(0, -1.0f, 0), 30,
                                [](const MoveRun& r) {
                                  // Each step falls five times the tile's thickness. From y = 20
                                  // to rest at 1.15 is 18.85, so the landing comes in the 19th of
                                  // the 30 steps.
                                  EXPECT_TRUE(r.Last());
                                  EXPECT_NEAR(r.end.y, 0.1f + kRest, 2 * kContactTolerance);
                                }},
                      MoverCase{"longSideStepDoesNotPassThroughAThinWall",
                                [](PhysicsWorld& w) {
                                  Floor(w);
                                  // The wall is 0.05 thick and one step is 10 long, so the end
                                  // point of the first move lies well clear on the far side. Only
                                  // a check along the whole path can stop the mover.
                                  Box(w, Vec3(2, 0, -5), Vec3(2.05f, 3, 5));
                                },
                                Vec3(0, kRest, 0), Vec3(10.0f, kFall, 0), 3,
                                [](const MoveRun& r) { EXPECT_LE(r.end.x, 2.0f - 0.5f - kSkin); }},
                      MoverCase{"walksUpAWalkableSlope",
                                [](PhysicsWorld& w) {
                                  Floor(w);
                                  const float a = glm::radians(30.0f);
                                  // The slab is 6 long and turns about its centre. Placing that
                                  // centre 3 along the slope from (1, 0) puts the low end of its
                                  // midline at x = 1 on the floor.
                                  Box(w, Vec3(1 + 3 * std::cos(a), 3 * std::sin(a), 0) - Vec3(3, 0.1f, 3),
                                      Vec3(1 + 3 * std::cos(a), 3 * std::sin(a), 0) + Vec3(3, 0.1f, 3),
                                      glm::angleAxis(a, kWorldForward));
                                },
                                Vec3(0, kRest, 0), Vec3(kWalk, kFall, 0), 30,
                                [](const MoveRun& r) {
                                  EXPECT_TRUE(r.Last());
                                  // Thirty free steps cover 2.7, so the climb may cost hardly any
                                  // horizontal progress.
                                  EXPECT_GT(r.end.x, 2.5f);
                                  EXPECT_GT(r.end.y, kRest + 0.8f);  // climbed along the slope
                                }},
                      MoverCase{"aSlopeSteeperThanTheLimitIsAWall",
                                [](PhysicsWorld& w) {
                                  Floor(w);
                                  // Above the 45 degree limit in kMover, with the foot of the slab
                                  // at the same place as in the 30 degree case.
                                  const float a = glm::radians(60.0f);
                                  Box(w, Vec3(1 + 3 * std::cos(a), 3 * std::sin(a), 0) - Vec3(3, 0.1f, 3),
                                      Vec3(1 + 3 * std::cos(a), 3 * std::sin(a), 0) + Vec3(3, 0.1f, 3),
                                      glm::angleAxis(a, kWorldForward));
                                },
                                Vec3(0, kRest, 0), Vec3(kWalk, kFall, 0), 40,
                                [](const MoveRun& r) {
                                  EXPECT_TRUE(r.Last());
                                  // A small lift where the capsule meets the slab is allowed, but
                                  // not a climb.
                                  EXPECT_LT(r.end.y, kRest + 0.3f);
                                  EXPECT_LT(r.end.x, 1.2f);
                                }}),
    [](const auto& info) { return info.param.name; });

// A mover hopping up along a tile's side while running into it, whose hop ends with the centre of its
// lower hemisphere `peak` above the top, then falls: it ends on the tile or below it, never hanging on
// the rim, where a rim higher above its feet than the step offset would hold it and refuse the step.
class MoverCaughtOnARim : public ::testing::TestWithParam<float> {};

TEST_P(MoverCaughtOnARim, ClimbsOnOrDropsOff) {
  constexpr float kTop = 0.2f;
  const float half = kMover.HalfSegment();
  const float peak = GetParam();
  PhysicsWorld world;
  Tile(world, Vec3(0));
  // Starts 0.01 clear of the side, with the lower hemisphere's centre 0.3 below the top. The ten
  // hop steps then rise 0.3 + peak in total, which leaves that centre exactly peak above the top.
  const Vec3 start(kApothem + kMover.ShellRadius() + 0.01f, kTop - 0.3f + half, 0.1f);
  const ColliderId m = world.AddMover(MoverDesc{kMover, start});
  for (int i = 0; i < 10; ++i) (void)world.Move(m, Vec3(-kWalk, (0.3f + peak) / 10, 0));
  // Confirms that the hop was not cut short; otherwise the fall would start from a height other
  // than the one being tested.
  ASSERT_NEAR(world.MoverPosition(m).y, kTop + peak + half, 1e-3f);
  for (int i = 0; i < 40; ++i) (void)world.Move(m, Vec3(-kWalk, kFall, 0));
  const Vec3 end = world.MoverPosition(m);
  // Ground contact alone is not enough, since the height must also match a mover resting on the
  // top.
  const bool onTop = world.IsGrounded(m) && std::abs(end.y - (kTop + kRest)) < 2 * kContactTolerance;
  // The centre is at least kRest under the tile's bottom face at -0.2, so the whole mover has
  // dropped past it.
  const bool below = end.y < -kTop - kRest;
  EXPECT_TRUE(onTop || below) << "hangs at " << end.x << ", " << end.y;
}

// With a radius of 0.5, these peaks put the rim from 0.49 down to 0.24 above the capsule's bottom,
// on both sides of the 0.3 step offset.
INSTANTIATE_TEST_SUITE_P(Peaks, MoverCaughtOnARim, ::testing::Values(0.01f, 0.1f, 0.2f, 0.26f),
                         ValueNamed("Peak"));

TEST(MoverPair, TwoMoversWalkingIntoEachOtherNeverOverlap) {
  PhysicsWorld world;
  Floor(world);
  const ColliderId a = world.AddMover(MoverDesc{kMover, Vec3(-2, kRest, 0)});
  // The 0.3 offset in z is less than the two radii together, so they must meet, but it makes the
  // contact oblique and leaves a sideways direction to slide in.
  const ColliderId b = world.AddMover(MoverDesc{kMover, Vec3(2, kRest, 0.3f)});
  for (int i = 0; i < 60; ++i) {
    (void)world.Move(a, Vec3(kWalk, kFall, 0));
    (void)world.Move(b, Vec3(-kWalk, kFall, 0));
    // Checked after every pair of moves, since an overlap in the middle of the run could be gone
    // by the end.
    EXPECT_FALSE(Overlaps(world.Shape(a), world.Shape(b))) << "step " << i;
  }
  // They pushed past each other sideways rather than stopping dead.
  EXPECT_GT(world.MoverPosition(a).x, -0.5f);
}

// Two movers held side by side on the rim of a ledge, each walking onto it and a little towards the
// other: the neighbour at its shoulder must not refuse the step, or both hang there for good, beside
// a tile whose touch volume they never enter.
TEST(MoverPair, ShoulderToShoulderOnARimBothClimbOn) {
  constexpr float kTop = 0.2f;
  const float half = kMover.HalfSegment();
  const float rho = kMover.ShellRadius();
  PhysicsWorld world;
  Box(world, Vec3(-5, -0.2f, -5), Vec3(0, kTop, 5));
  // Dropped onto the rim, met where the shell is too steep to walk on (its normal 0.6 up from level)
  // yet low enough to step from.
  const float x = 0.8f * rho;
  // With x at 0.8 rho, the factors 0.8 and 0.6 put the hemisphere's centre exactly rho from the
  // rim at x = 0. The normal there leans about 53 degrees from vertical, past the 45 degree limit,
  // while the rim is only 0.4 rho = 0.22 above the shell's bottom. The extra 0.05 is the short
  // drop onto it.
  const float y = kTop + 0.6f * rho + half + 0.05f;
  const ColliderId a = world.AddMover(MoverDesc{kMover, Vec3(x, y, 0)});
  // Spaced by one shell radius plus one bare radius, so the two capsules start just a skin width
  // apart.
  const ColliderId b = world.AddMover(MoverDesc{kMover, Vec3(x, y, rho + kMover.radius)});
  for (int i = 0; i < 20; ++i) {
    (void)world.Move(a, Vec3(-0.5f * kWalk, kFall, kWalk));
    (void)world.Move(b, Vec3(-0.5f * kWalk, kFall, -kWalk));
  }
  // Both are checked, because one climbing on while the other stays on the rim is also a failure.
  for (const ColliderId m : {a, b}) {
    const Vec3 end = world.MoverPosition(m);
    EXPECT_TRUE(world.IsGrounded(m));
    EXPECT_NEAR(end.y, kTop + kRest, 2 * kContactTolerance) << "hangs at " << end.x << ", " << end.y;
  }
}

TEST(MoverPair, SameOwnerCollidersDoNotStopTheMover) {
  PhysicsWorld world;
  Floor(world);
  // The trailing 7 is the owner, and the box added next carries the same one.
  const ColliderId m = world.AddMover(MoverDesc{kMover, Vec3(0, kRest, 0), 0, 7});
  (void)world.Add(ColliderDesc{ShapeDesc::Box(Vec3(0.2f, 1.0f, 2.0f)), Vec3(1, 1, 0), Quat(1, 0, 0, 0), 0,
                               false, false, 7});
  for (int i = 0; i < 20; ++i) (void)world.Move(m, Vec3(kWalk, kFall, 0));
  // The box spans x from 0.8 to 1.2 and would hold the centre near 0.25. Reaching the full 1.8
  // means the mover went straight through it.
  EXPECT_NEAR(world.MoverPosition(m).x, 20 * kWalk, 1e-4f);
}

TEST(MoverPair, CollisionMaskSkipsOtherLayers) {
  PhysicsWorld world;
  Floor(world);
  MoverSettings s = kMover;
  // Clears only bit 3, so the box on layer 3 is ignored while the floor, on the default layer,
  // still carries the mover.
  s.collisionMask = ~(1u << 3);
  const ColliderId m = world.AddMover(MoverDesc{s, Vec3(0, kRest, 0)});
  (void)world.Add(ColliderDesc{ShapeDesc::Box(Vec3(0.2f, 1.0f, 2.0f)), Vec3(1, 1, 0), Quat(1, 0, 0, 0), 3});
  for (int i = 0; i < 20; ++i) (void)world.Move(m, Vec3(kWalk, kFall, 0));
  EXPECT_NEAR(world.MoverPosition(m).x, 20 * kWalk, 1e-4f);
}

}  // namespace
}  // namespace crumble
