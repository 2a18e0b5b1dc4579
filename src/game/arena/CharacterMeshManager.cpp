/*
 * Dresses a character by choosing an index, from a name or at random, and then writing materials
 * to the first skinned body found. Stickman looks replace one material; HyperCasual looks go
 * through DressHyperCasual, which sets the mesh and the first two slots together. The static
 * functions hold the choosing rules and touch no instance state, so they give the same answer
 * without a manager.
 */
#include "game/arena/CharacterMeshManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"

namespace crumble {
namespace {
constexpr const char* kStickmanLooks[] = {"stickman_white", "stickman_red", "stickman_green",
                                          "stickman_orange"};

// The rest of the body's slots stay as they are.
void PutFirstTwo(Renderer& renderer, const std::array<MaterialRef, 2>& first) {
  // Works on a copy and assigns the whole list back once; a shorter list is grown first so both
  // writes stay in range.
  std::vector<MaterialRef> slots = renderer.materials;
  if (slots.size() < 2) slots.resize(2);
  slots[0] = first[0];
  slots[1] = first[1];
  renderer.materials = std::move(slots);
}
}  // namespace

void CharacterMeshManager::Awake() {
  instance = HandleOf(this);
}

void CharacterMeshManager::InitializeSkin(GameObject& go, const std::string& skinName, CharacterPacks pack) {
  auto* body = go.GetComponentInChildren<SkinnedMeshRenderer>(true);
  if (!body) return;
  if (pack == CharacterPacks::Stickman) {
    const int k = StickmanColour(skinName);
    // stickmanMaterial is a setting that may hold fewer entries than there are colour names, so
    // the index is checked against its size as well as for -1.
    if (k >= 0 && static_cast<std::size_t>(k) < stickmanMaterial.size())
      body->SetMaterial(stickmanMaterial[static_cast<std::size_t>(k)]);
    return;
  }
  DressHyperCasual(*body, HyperCasualIndex(characterMeshes, skinName));
}

void CharacterMeshManager::InitializeRandomSkin(GameObject& go, CharacterPacks pack) {
  auto* body = go.GetComponentInChildren<SkinnedMeshRenderer>(true);
  if (!body) return;
  if (pack == CharacterPacks::Stickman) {
    if (stickmanMaterial.empty()) return;
    // Range excludes its upper bound, so four materials give 0 to 3.
    const int k = random().Range(0, static_cast<int>(stickmanMaterial.size()));
    body->SetMaterial(stickmanMaterial[static_cast<std::size_t>(k)]);
    return;
  }
  if (characterMeshes.empty()) return;
  DressHyperCasual(*body, random().Range(0, static_cast<int>(characterMeshes.size())));
}

void CharacterMeshManager::DressHyperCasual(SkinnedMeshRenderer& body, int index) {
  // HyperCasualIndex returns 0 even for an empty mesh list; this check then leaves the body
  // unchanged.
  if (index < 0 || static_cast<std::size_t>(index) >= characterMeshes.size()) return;
  body.sharedMesh = characterMeshes[static_cast<std::size_t>(index)];
  PutFirstTwo(body, HyperCasualSlots(index, skin, baseMaterial, zombieSkin));
}

void CharacterMeshManager::IntializeSkinTexture(Renderer& renderer, int matNum, bool isZombie) {
  PutFirstTwo(renderer, SkinTextureSlots(matNum, isZombie, skin, baseMaterial, zombieSkin));
}

int CharacterMeshManager::StickmanColour(std::string_view skinName) noexcept {
  for (std::size_t k = 0; k < std::size(kStickmanLooks); ++k)
    if (skinName == kStickmanLooks[k]) return static_cast<int>(k);
  return -1;
}

int CharacterMeshManager::HyperCasualIndex(const std::vector<MeshRef>& meshes,
                                           std::string_view skinName) noexcept {
  // Null entries are skipped but still counted, so the result indexes characterMeshes directly and
  // stays comparable with kZombieIndex.
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i] && meshes[i]->name == skinName) return static_cast<int>(i);
  return 0;
}

std::array<MaterialRef, 2> CharacterMeshManager::SkinTextureSlots(int matNum, bool isZombie,
                                                                  const MaterialRef& skin,
                                                                  const MaterialRef& base,
                                                                  const MaterialRef& zombieSkin) {
  std::array<MaterialRef, 2> slots{skin, base};
  if (matNum > 0) slots = {base, skin};
  // Applied after the swap, so matNum 1 with isZombie gives {zombieSkin, skin}, without base.
  if (isZombie) slots[0] = zombieSkin;
  return slots;
}

std::array<MaterialRef, 2> CharacterMeshManager::HyperCasualSlots(int index, const MaterialRef& skin,
                                                                  const MaterialRef& base,
                                                                  const MaterialRef& zombieSkin) {
  // Look 10 gives {skin, base}, look 11 {zombieSkin, base} and look 12 {base, skin}.
  return SkinTextureSlots(index > kZombieIndex ? 1 : 0, index == kZombieIndex, skin, base, zombieSkin);
}

}  // namespace crumble
