#include "content/WiggleWhileShown.h"

#include "content/UiBuilders.h"
#include "game/screens/ButtonWiggleAnimation.h"
#include "platform/ui/RectTransform.h"

namespace crumble::content {

void WiggleWhileShown::OnEnable() {
  if (ButtonWiggleAnimation* a = animation.get()) a->StartAnimation();
}

void WiggleWhileShown::OnDisable() {
  if (ButtonWiggleAnimation* a = animation.get()) a->StopAnimation();
}

ButtonWiggleAnimation& AddButtonWiggle(Button& button, float travel) {
  GameObject& object = button.gameObject();
  World& w = object.world();
  const RectTransform* rect = object.GetComponent<RectTransform>();
  const float height = rect ? rect->sizeDelta.y : 160.0f;
  GameObject& shine = Box(w, "shining", object, {0.5f, 0.5f}, {-travel, 0.0f}, {48.0f, height * 0.8f});
  Image& light = Fill(shine, Vec4(1.0f, 1.0f, 1.0f, 0.35f), "ui/rounded");
  light.raycastTarget = false;
  shine.SetActive(false);
  auto& animation = object.AddComponent<ButtonWiggleAnimation>();
  animation.shining = HandleOf(*shine.GetComponent<RectTransform>());
  animation.shiningMinPosX = -travel;
  animation.shiningMaxPosX = travel;
  object.AddComponent<WiggleWhileShown>().animation = HandleOf(animation);
  return animation;
}

}  // namespace crumble::content
