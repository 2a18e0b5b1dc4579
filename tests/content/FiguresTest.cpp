/*
 * Tests figure animation in three layers: the run, air and dance weights that inputs drive through
 * Advance, the part poses that Pose builds, and the rigs that give those parts their meshes. An
 * animation or motion is first advanced by zero seconds to take in its starting inputs, and is
 * then stepped at 1/60 s where a blend needs time. Triggers travel as running counts, not flags,
 * so firing one twice can be told from firing it once.
 */
#include "content/Figures.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/World.h"

namespace crumble::content {
namespace {

// Feeds unchanged inputs in steps of 1/60 s until the time is used up. The loop adds floats, so
// the number of steps can be one off from seconds times 60; callers should compare settled
// weights, not exact ones.
void Hold(FigureAnimation& a, const FigureInputs& in, float seconds) {
  for (float t = 0; t < seconds; t += 1.0f / 60.0f) a.Advance(in, 1.0f / 60.0f);
}

TEST(FigureAnimationTest, EachParameterLeadsToItsPose) {
  // The expected weights also fix the priority: moving stays true in the falling and dancing
  // cases, yet the run weight has to fade to 0 there.
  struct Case {
    const char* what;
    FigureInputs in;
    float run, air, dance;
  } cases[] = {
      {"standing", {}, 0, 0, 0},
      {"running", {.moving = true}, 1, 0, 0},
      {"falling", {.moving = true, .falling = true}, 0, 1, 0},
      {"dancing", {.moving = true, .danceTriggers = 1}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    FigureAnimation a;
    // The resting inputs go in first, so the dancing case sees its trigger count go from 0 to 1
    // between two calls.
    a.Advance({}, 0.0f);
    Hold(a, c.in, 2.0f);
    EXPECT_NEAR(a.runWeight(), c.run, 0.02f) << c.what;
    EXPECT_NEAR(a.airWeight(), c.air, 0.02f) << c.what;
    EXPECT_NEAR(a.danceWeight(), c.dance, 0.02f) << c.what;
  }
}

TEST(FigureAnimationTest, TheDanceStartsAtItsTriggerAndNeverStops) {
  FigureAnimation a;
  FigureInputs in{.moving = true};
  a.Advance(in, 0.0f);
  Hold(a, in, 0.5f);
  EXPECT_FALSE(a.dancing());
  in.danceTriggers = 1;  // fired once, as on a win
  // One frame is enough for dancing() to turn true, while the run weight is read only after two
  // more seconds of blending.
  a.Advance(in, 1.0f / 60.0f);
  EXPECT_TRUE(a.dancing());
  Hold(a, in, 2.0f);  // the count no longer changes
  EXPECT_TRUE(a.dancing());
  EXPECT_NEAR(a.runWeight(), 0.0f, 0.02f);
}

TEST(FigureAnimationTest, TheAirTriggerAloneTumbles) {
  FigureAnimation a;
  FigureInputs in;
  a.Advance(in, 0.0f);
  // The falling flag stays false through all 120 steps, two seconds, so only the rising trigger
  // count can carry the air weight past 0.9.
  for (int step = 0; step < 120; ++step) {
    ++in.airTriggers;  // fired on every physics step while in the air
    a.Advance(in, 1.0f / 60.0f);
  }
  EXPECT_GT(a.airWeight(), 0.9f);
}

TEST(FigureAnimationTest, ReadsTheAnimatorsParameters) {
  World world;
  Animator& animator = world.CreateObject("c").AddComponent<Animator>();
  animator.SetBool("isMoving", true);
  animator.SetBool("isFalling", true);
  animator.SetTrigger("jumpToAir");
  // Fired a second time with no read in between; both firings have to show up, as airTriggers
  // equal to 2.
  animator.SetTrigger("jumpToAir");
  animator.SetTrigger("dance");
  const FigureInputs in = ReadFigureInputs(&animator);
  EXPECT_TRUE(in.moving);
  EXPECT_TRUE(in.falling);
  EXPECT_FALSE(in.jumping);
  EXPECT_EQ(in.airTriggers, 2);
  EXPECT_EQ(in.danceTriggers, 1);
  // Without an animator the inputs fall back to standing still, so a caller may pass null.
  EXPECT_FALSE(ReadFigureInputs(nullptr).moving);
}

TEST(FigurePoseTest, EveryHatSitsOnTheHead) {
  FigureAnimation a;
  a.Advance({}, 0.0f);
  for (int hat = 0; hat < 16; ++hat) {
    std::vector<FigurePartPose> parts;
    a.Pose({.family = 0, .height = 1.43f, .hat = hat}, parts);
    Vec3 head(0.0f);
    std::size_t pieces = 0;
    // The head is found in a pass of its own, so the distance check does not depend on the order
    // of the parts. Column 3 of the matrix is the part's translation.
    for (const FigurePartPose& p : parts)
      if (p.part == FigurePart::Head) head = Vec3(p.local[3]);
    for (const FigurePartPose& p : parts) {
      if (p.part != FigurePart::Hat) continue;
      ++pieces;
      EXPECT_LT(glm::length(Vec3(p.local[3]) - head), 0.6f) << "hat " << hat << " piece " << p.piece;
    }
    EXPECT_EQ(pieces, HatPieces(hat).size()) << "hat " << hat;
    // No pieces are expected for 0, the bare head, or for a number above kHatCount; each number
    // from 1 to kHatCount must give at least one.
    EXPECT_EQ(pieces == 0, hat == 0 || hat > kHatCount) << "hat " << hat;
  }
}

TEST(FigurePoseTest, BothLooksStandOnTheirOriginWithinTheirHeight) {
  for (int look : {0, 1}) {
    FigureAnimation a;
    a.Advance({}, 0.0f);
    std::vector<FigurePartPose> parts;
    a.Pose({.family = look, .height = 1.43f}, parts);
    ASSERT_GE(parts.size(), 7u);
    // The starting limits lie far outside any figure, so the first part replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (const FigurePartPose& p : parts) {
      const FigurePartShape s = PartShape(look, p.part);
      const Vec3 c(p.local[3]);
      // Takes half the length up and down from the centre as if the part stood upright, so a
      // tilted part can count as taller than it is.
      lowest = std::min(lowest, c.y - s.length * 0.5f);
      highest = std::max(highest, c.y + s.length * 0.5f);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.02f) << "look " << look;
    // Leaves 0.07 above the requested height of 1.43.
    EXPECT_LE(highest, 1.5f) << "look " << look;
  }
}

// The rigs the renderers pose: every part is one of the rig's own drawable meshes, the far and
// close-up details coarser and finer builds of the same parts, and a hat's pieces are there for a
// round body only.
TEST(FigureRigTest, PosesEveryPartWithItsOwnMeshAtEveryDetail) {
  struct Case {
    const char* what;
    std::shared_ptr<const FigureRig> rig;
    std::size_t parts;  // torso, head, two eyes, two arms, two legs, and the hat's pieces
  } cases[] = {
      {"bare round body", RoundFigureRig(0), 8},
      {"viking helmet", RoundFigureRig(kHatCount), 8 + HatPieces(kHatCount).size()},
      {"unknown hat", RoundFigureRig(kHatCount + 1), 8},
      {"stick figure", StickFigureRig(), 8},
  };
  // How many facets go round a body part; 0 for a hat's cylinders, cones and boxes.
  const auto around = [](const PosedPart& p) {
    const MeshShape& shape = (*p.mesh)->shape;
    if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) return capsule->segments;
    if (const auto* sphere = std::get_if<SphereShape>(&shape)) return sphere->segments;
    return 0;
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.rig) << c.what;
    const std::unique_ptr<FigureMotion> motion = c.rig->NewMotion();
    // With no animator and no time passed the motion rests, and it is not advanced again, so the
    // three Pose calls below describe the same moment.
    motion->Advance(nullptr, 0.0f);
    std::vector<PosedPart> crowd, far, close;
    motion->Pose(FigureDetail::Crowd, 1.25f, crowd);
    motion->Pose(FigureDetail::Far, 1.25f, far);
    motion->Pose(FigureDetail::CloseUp, 1.25f, close);
    // The sizes are fatal checks because the loop uses one index for all three lists, and an equal
    // index has to mean the same part.
    ASSERT_EQ(crowd.size(), c.parts) << c.what;
    ASSERT_EQ(far.size(), c.parts) << c.what;
    ASSERT_EQ(close.size(), c.parts) << c.what;
    for (std::size_t i = 0; i < crowd.size(); ++i) {
      for (const auto* other : {&crowd, &far, &close}) {
        const PosedPart& p = (*other)[i];
        ASSERT_TRUE(p.mesh && *p.mesh && (*p.mesh)->drawable()) << c.what << " part " << i;
        // Exact equality is right here: the detail level may change a part's mesh but not its
        // transform.
        EXPECT_EQ(p.local, crowd[i].local) << c.what << " part " << i << ": the same pose";
        EXPECT_EQ(p.color, crowd[i].color) << c.what << " part " << i;
      }
      // Shapes other than capsules and spheres count as 0 on both sides and pass as equal, so a
      // hat does not disturb these two checks. The strict comparison after the loop uses part 0,
      // the torso, to show that the far build really is coarser.
      EXPECT_LE(around(far[i]), around(crowd[i])) << c.what << " part " << i;
      EXPECT_LE(around(crowd[i]), around(close[i])) << c.what << " part " << i;
    }
    EXPECT_LT(around(far[0]), around(crowd[0])) << c.what << ": the far torso is coarser";
  }
  // Compares shared pointers, so both calls must return the same rig object and not just an equal
  // one.
  EXPECT_EQ(RoundFigureRig(3), RoundFigureRig(3)) << "one rig per body, shared by every look";
}

TEST(FigureRigTest, TheMotionFollowsTheAnimatorAndFadesTheShadowInTheAir) {
  World world;
  Animator& animator = world.CreateObject("c").AddComponent<Animator>();
  const std::unique_ptr<FigureMotion> motion = RoundFigureRig(1)->NewMotion();
  motion->Advance(&animator, 0.0f);
  // The weight is checked at rest first, so the rise after 120 steps, two seconds, can be put down
  // to isFalling.
  EXPECT_NEAR(motion->airWeight(), 0.0f, 1e-6f);
  animator.SetBool("isFalling", true);
  for (int i = 0; i < 120; ++i) motion->Advance(&animator, 1.0f / 60.0f);
  EXPECT_GT(motion->airWeight(), 0.9f);
}

}  // namespace
}  // namespace crumble::content
