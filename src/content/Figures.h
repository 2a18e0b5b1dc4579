// Figures: the game's character bodies and their animation, as rigs the renderer poses every frame
// (Rendering.h FigureRig), driven by the Animator's parameters.
//
// A figure is a handful of primitive parts (torso, head, eyes, arms, legs, and a hat or mask) posed
// from the booleans "isMoving" (a run cycle), "isJumping" (the hop as a character leaves the ground),
// "isFalling" (arms up, legs kicking) and the triggers "jumpToAir" (a tumble while in the air) and
// "dance" (from its first firing on, the character dances). Poses blend smoothly between states.
// Two look families: 0 a round, chunky body with stubby limbs, wearing one of the 14 hats; 1 a slim
// stick figure with a ball head. Units: object-local world units, y up, +z the facing; the figure
// stands `height` tall on its object's origin (the pivot between the feet, as a character model's).
// Seconds. Colours: a round figure takes skin (head) and clothing (torso, arms) from its material
// slots and its legs and hat from its accent colour; a stick figure is all one colour. Eyes are dark.
#pragma once

#include <cstdint>
#include <vector>

#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

namespace crumble {
class Animator;
}

namespace crumble::content {

enum class FigurePart : std::uint8_t { Torso, Head, Eye, Arm, Leg, Hat };

struct FigurePartPose {
  FigurePart part;
  Mat4 local;  // part mesh space to the character's object space
  PartColor color;
  int piece = 0;  // for a hat: which of its pieces
};

struct FigureLook {
  int family = 0;  // 0 round, 1 stick
  float height = 1.25f;
  int hat = 0;  // 0 none, 1 to kHatCount a hat or mask
};

inline constexpr int kHatCount = 14;

enum class HatForm : std::uint8_t { Box, Sphere, Cylinder, Cone };

// One piece of a hat: a primitive placed on the head, in head radii from the head's centre (y up, +z
// the face), turned by `euler` degrees. A box is `radius` wide, `height` tall and half as deep.
struct HatPiece {
  HatForm form;
  float radius, height;  // in head radii
  Vec3 offset;
  Vec3 euler{0.0f};
  PartColor color = PartColor::Accent;
};
// The pieces of hat `hat` (none for 0 or an unknown hat).
[[nodiscard]] std::vector<HatPiece> HatPieces(int hat);

// What the animation reads from the Animator each frame.
struct FigureInputs {
  bool moving = false;
  bool jumping = false;
  bool falling = false;
  std::int64_t airTriggers = 0;    // times "jumpToAir" has fired
  std::int64_t danceTriggers = 0;  // times "dance" has fired
};

[[nodiscard]] FigureInputs ReadFigureInputs(const Animator* animator);

// The animation state of one character, advanced once a frame.
class FigureAnimation {
 public:
  // `dt` in seconds; the first call only takes in the state (no blend from a rest pose).
  void Advance(const FigureInputs& in, float dt) noexcept;
  // The posed parts of a figure of that look.
  void Pose(const FigureLook& look, std::vector<FigurePartPose>& out) const;

  [[nodiscard]] float runWeight() const noexcept { return run_; }
  [[nodiscard]] float airWeight() const noexcept { return air_; }
  [[nodiscard]] float danceWeight() const noexcept { return dance_; }
  [[nodiscard]] bool dancing() const noexcept { return dancing_; }

 private:
  bool started_ = false;
  bool dancing_ = false;
  std::int64_t lastDance_ = 0;
  std::int64_t lastAir_ = 0;
  float run_ = 0, hop_ = 0, air_ = 0, dance_ = 0;
  float runPhase_ = 0, time_ = 0, tumble_ = 0;
};

// The dimensions of each part's mesh, in the part's own units (its capsule/sphere radius and length).
struct FigurePartShape {
  float radius;
  float length;  // tip to tip; equal to 2 × radius for a ball
};
[[nodiscard]] FigurePartShape PartShape(int look, FigurePart part) noexcept;

// The rig of a round body wearing hat `hat` (0 none; an unknown hat is none), and of the stick figure;
// one of each for the whole program. The renderers pose them on one thread.
[[nodiscard]] std::shared_ptr<const FigureRig> RoundFigureRig(int hat);
[[nodiscard]] std::shared_ptr<const FigureRig> StickFigureRig();

}  // namespace crumble::content
