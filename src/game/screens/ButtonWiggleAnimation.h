// ButtonWiggleAnimation: draws the eye to a button. The button pops in from nothing while a shine
// (a highlight image over it) sweeps across; then, in a loop, the button wiggles twice and the shine
// sweeps again, with a pause between cycles.
//
// Timeline, t = 0 at the start: scale 0 → 1.05 over 0.75 s, settling to 1 over 0.25 s; at 0.75 s
// the first sweep (0.75 s) and the loop begin. Each cycle of the loop: wait loopDelay + 1.5 s,
// wiggle (1.05 and back, 0.25 s each), wait 0.5 s, wiggle, wait 0.5 s, sweep; so a cycle lasts
// loopDelay + 2.5 s and its sweep overlaps the next pause.
// Units: seconds. The waits count game time; every tween runs in real time, so a game paused at
// time scale 0 holds the waits while tweens already started finish. Scale is the button's own
// uniform local scale; the shine moves along anchored x only, without snapping.
// StopAnimation resets the button at once but lets the loop's current cycle run out (its wiggles
// and a hidden sweep); the loop ends when it next checks. Starting twice runs two animations side
// by side. It needs the world's Tweens service.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace crumble {

class RectTransform;

class ButtonWiggleAnimation : public Component {
 public:
  // ---- settings
  Handle<RectTransform> shining;      // the shine image, inactive until the animation starts
  float shiningMinPosX = -260.0f;     // anchored x where each sweep starts
  float shiningMaxPosX = 260.0f;      // and where it ends
  bool startIfVideoAvailable = true;  // ask the rewarded video's availability before starting
  bool isWigging = true;              // false: the scale is left alone, only the shine sweeps
  bool playOnStart = false;
  float loopDelay = 0.0f;  // seconds added to the 1.5 s pause of each cycle

  // ---- state
  bool animationStarted = false;  // the loop goes on while set

  void Start() override;

  // Starts only when the button's object is active in the hierarchy (itself and every parent).
  void StartAnimation();
  // The loop stops at its next check; the shine is hidden and the scale is 1 at once.
  void StopAnimation();

 private:
  Sequence PopIn();
  Sequence Loop();
  void Wiggle();
  void Sweep();
};

}  // namespace crumble
