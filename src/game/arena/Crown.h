// Crown: the crown on the win panel. Each time the panel fires the trigger "isWin" on the crown's
// Animator (on the crown's own object) the crown animation plays: the crown pops up from nothing with
// a small overshoot and a half turn about its own y axis, over animationSeconds of game time. At the
// end of each play OnAnimationEnd makes one copy of magicFX, the sparkle, unparented, where the crown
// stands at that moment as the player sees it: a crown on a canvas is projected from its place on
// the screen to sparkleDistance in front of the main camera (a crown in the world stays where it is). A
// firing during a play restarts it, so every finished play sparkles once.
#pragma once

#include <cstdint>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/World.h"

namespace crumble {

class Crown : public Component {
 public:
  static constexpr const char* kTrigger = "isWin";

  // ---- settings
  Template magicFX;               // the sparkle effect
  float animationSeconds = 0.8f;  // length of one play, game seconds
  float turnDegrees = 180.0f;     // the turn over one play, about the crown's own y axis
  float sparkleDistance = 4.0f;   // world units in front of the camera, for a crown on a canvas

  Handle<Animator> animator;  // found when first active

  // The animation's end event.
  void OnAnimationEnd();
  // Where the crown stands as the player sees it, in the world.
  [[nodiscard]] Vec3 ShownPosition() const;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  Sequence Play();
  // Every firing since the Animator was made is a play, also one fired in the frame the panel is
  // shown, before this component's first frame.
  std::int64_t playsSeen_ = 0;
  Vec3 restScale_{1.0f};
  Quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  SequenceId playing_ = SequenceId::None;
};

}  // namespace crumble
