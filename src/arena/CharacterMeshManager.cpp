/*
 * Dresses a character by changing the first skinned renderer found under it. Named and random
 * choices both come down to an index: for the stickman pack it selects a material, for the other
 * pack it goes to DressHyperCasual, which swaps the mesh and has the two material slots filled to
 * suit.
 */
#include "arena/CharacterMeshManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"

namespace crumble {
namespace {
constexpr const char* kStickmanLooks[] = {"stickman_white", "stickman_red", "stickman_green",
                                          "stickman_orange"};
}

void CharacterMeshManager::Awake() {
  instance = HandleOf(this);
}

void CharacterMeshManager::InitializeSkin(GameObject& go, const std::string& skinName, CharacterPacks pack) {
  auto* body = go.GetComponentInChildren<SkinnedMeshRenderer>(true);
  if (!body) return;
  if (pack == CharacterPacks::Stickman) {
    // A look's place in kStickmanLooks is also its place in stickmanMaterial, so the two must keep
    // the same order: "stickman_green" takes material 2. An unknown name leaves the body as it
    // was.
    for (std::size_t k = 0; k < std::size(kStickmanLooks); ++k) {
      if (skinName == kStickmanLooks[k]) {
        if (k < stickmanMaterial.size()) body->SetMaterial(stickmanMaterial[k]);
        return;
      }
    }
    return;
  }
  // A name that matches no mesh falls back to mesh 0.
  int index = 0;
  for (std::size_t i = 0; i < characterMeshes.size(); ++i) {
    if (characterMeshes[i] && characterMeshes[i]->name == skinName) {
      index = static_cast<int>(i);
      break;
    }
  }
  DressHyperCasual(*body, index);
}

void CharacterMeshManager::InitializeRandomSkin(GameObject& go, CharacterPacks pack) {
  auto* body = go.GetComponentInChildren<SkinnedMeshRenderer>(true);
  if (!body) return;
  if (pack == CharacterPacks::Stickman) {
    if (stickmanMaterial.empty()) return;
    const int k = random().Range(0, static_cast<int>(stickmanMaterial.size()));
    body->SetMaterial(stickmanMaterial[static_cast<std::size_t>(k)]);
    return;
  }
  if (characterMeshes.empty()) return;
  DressHyperCasual(*body, random().Range(0, static_cast<int>(characterMeshes.size())));
}

void CharacterMeshManager::DressHyperCasual(SkinnedMeshRenderer& body, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= characterMeshes.size()) return;
  body.sharedMesh = characterMeshes[static_cast<std::size_t>(index)];
  IntializeSkinTexture(body, index > kZombieIndex ? 1 : 0, index == kZombieIndex);
}

void CharacterMeshManager::IntializeSkinTexture(Renderer& renderer, int matNum, bool isZombie) {
  // Edits a copy and writes the whole list back; slots beyond the second keep their materials.
  std::vector<MaterialRef> slots = renderer.materials;
  if (slots.size() < 2) slots.resize(2);
  slots[0] = skin;
  slots[1] = baseMaterial;
  if (matNum > 0) {
    slots[0] = baseMaterial;
    slots[1] = skin;
  }
  // The zombie arrives with matNum 0, so this replaces `skin` in slot 0 and leaves baseMaterial in
  // slot 1.
  if (isZombie) slots[0] = zombieSkin;
  renderer.materials = std::move(slots);
}

}  // namespace crumble
