#include "game/arena/Name.h"

#include <algorithm>
#include <cmath>

#include "game/core/GameManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/WorldLabel.h"

namespace crumble {

Vec4 Name::To8Bit(Vec4 c) noexcept {
  Vec4 out;
  for (int i = 0; i < 4; ++i) out[i] = std::round(glm::clamp(c[i], 0.0f, 1.0f) * 255.0f) / 255.0f;
  return out;
}

void Name::Awake() {
  if (nameText) return;
  nameText = HandleOf(gameObject().GetComponentInChildren<WorldLabel>(true));
  // A template that made its text clear still shows it in white when the switch is on.
  if (const WorldLabel* label = nameText.get(); label && label->color.w > 0.0f) shownColor = label->color;
}

void Name::ShowText(bool shown) {
  if (!nameText) Awake();
  if (WorldLabel* label = nameText.get()) label->color = shown ? shownColor : Vec4(0.0f);
}

void Name::Start() {
  GameObject* cam = world().FindWithTag("MainCamera");
  if (!cam)
    if (Camera* c = world().FindObjectOfType<Camera>()) cam = &c->gameObject();
  if (cam) cameraTransformCashe = cam->handle();
}

void Name::LateUpdate() {
  if (!world().drawn()) return;  // only the screen shows which way a label faces
  if (GameObject* cam = cameraTransformCashe.get()) transform().SetRotation(cam->transform().rotation());
}

void Name::SetName(const std::string& newName) {
  if (!nameText) Awake();
  WorldLabel* label = nameText.get();
  if (!label) return;
  label->text = newName;
  ShowText(!GameManager::Instance || GameManager::Instance->NamesOn());
  auto* arrow = gameObject().GetComponent<MeshRenderer>();
  const Transform* parent = transform().parent();
  if (parent && parent->gameObject().CompareTag("Player")) {
    label->outlineColor = To8Bit(blueColor);
    label->priority = 1;  // in a crowd of labels the player's own keeps its place
    // and no bot's name prints over the player's character, down to its feet (the label goes with
    // the character, so the drop stays as it is now).
    const CharacterController* mover = parent->gameObject().GetComponent<CharacterController>();
    const float feet = parent->position().y - (mover ? mover->height() * 0.5f : 0.0f);
    label->keepClearBelow = std::max(label->transform().position().y - feet, 0.0f);
    if (arrow) {
      arrow->SetMaterial(blueArrowMaterial);
      arrow->SetEnabled(true);
    }
    return;
  }
  label->outlineColor = To8Bit(random().Range(0, 2) == 1 ? pinkColor : blueColor);
  if (arrow) arrow->SetEnabled(false);
}

}  // namespace crumble
