/*
 * Runs a button's attention animation while the button is enabled, and builds the shine that the
 * animation moves. AddButtonWiggle creates the shine, gives its handle and sweep limits to the
 * animation, and links the animation to the component that starts and stops it.
 */
#include "content/WiggleWhileShown.h"

#include "content/UiBuilders.h"
#include "game/screens/ButtonWiggleAnimation.h"
#include "platform/ui/RectTransform.h"

namespace crumble::content {

void WiggleWhileShown::OnEnable() {
  // The handle may be empty, for instance before AddButtonWiggle has assigned it; then nothing
  // starts.
  if (ButtonWiggleAnimation* a = animation.get()) a->StartAnimation();
}

void WiggleWhileShown::OnDisable() {
  if (ButtonWiggleAnimation* a = animation.get()) a->StopAnimation();
}

ButtonWiggleAnimation& AddButtonWiggle(Button& button) {
  GameObject& object = button.gameObject();
  World& w = object.world();
  const RectTransform* rect = object.GetComponent<RectTransform>();
  const Vec2 size = rect ? rect->sizeDelta : Vec2(330.0f, 160.0f);
  // Each sweep starts and ends just off the button's face, where the button hides it: the shine is
  // seen only as it crosses.
  constexpr float kShineWidth = 48.0f;
  // Half the button plus half the shine. For a width of 330 this is (330 + 48) / 2 = 189, so at
  // either end the shine just touches the button's edge from outside.
  const float travel = (size.x + kShineWidth) * 0.5f;
  GameObject& shine = Box(w, "shining", object, {0.5f, 0.5f}, {-travel, 0.0f}, {kShineWidth, size.y * 0.8f});
  Image& light = Fill(shine, Vec4(1.0f, 1.0f, 1.0f, 0.35f), "ui/rounded");
  light.raycastTarget = false;
  light.clipToParent = true;
  shine.SetActive(false);
  auto& animation = object.AddComponent<ButtonWiggleAnimation>();
  animation.shining = HandleOf(*shine.GetComponent<RectTransform>());
  animation.shiningMinPosX = -travel;
  animation.shiningMaxPosX = travel;
  object.AddComponent<WiggleWhileShown>().animation = HandleOf(animation);
  return animation;
}

}  // namespace crumble::content
