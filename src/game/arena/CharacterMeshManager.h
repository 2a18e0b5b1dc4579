// CharacterMeshManager: the meshes and materials of every character look, and the dressing of a
// character in a named look (the player) or a random one (bots). One per game scene.
//
// Two look families: HyperCasual, where a look is a whole mesh found by name in characterMeshes
// (entry 11 is the zombie, whose skin tone is zombieSkin; entries after 11 carry their two material
// slots the other way round), and Stickman, where every character shares one mesh and a look is one of
// four colours ("stickman_white", "stickman_red", "stickman_green", "stickman_orange").
// The body dressed is the first SkinnedMeshRenderer on the character or its children.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/arena/Constants.h"
#include "platform/engine/Component.h"
#include "platform/engine/Rendering.h"

namespace crumble {

class GameObject;

class CharacterMeshManager : public Component {
 public:
  static constexpr int kZombieIndex = 11;

  static inline WorldInstance<CharacterMeshManager> instance;

  // ---- settings
  std::vector<MeshRef> characterMeshes;
  MaterialRef baseMaterial;
  MaterialRef skin;
  MaterialRef zombieSkin;
  std::vector<MaterialRef> stickmanMaterial;  // [0] white, [1] red, [2] green, [3] orange

  void Awake() override;

  // A stickman name other than the four colours leaves the body as the template has it; a
  // HyperCasual name that matches no mesh gives the first mesh.
  void InitializeSkin(GameObject& go, const std::string& skinName, CharacterPacks pack);
  // Any look of the family may come out, the zombie included.
  void InitializeRandomSkin(GameObject& go, CharacterPacks pack);
  // Fills the body's first two slots: skin tone then clothing, swapped when matNum > 0, and the
  // zombie's skin tone in slot 0 when isZombie.
  void IntializeSkinTexture(Renderer& renderer, int matNum, bool isZombie);

  // ---- what a look puts on a body, for the dressing above and for pictures of a look (the shop's)
  // The stickman colour a name picks (0 white, 1 red, 2 green, 3 orange), or -1: names match exactly.
  [[nodiscard]] static int StickmanColour(std::string_view skinName) noexcept;
  // The HyperCasual mesh a name picks from `meshes`: the first of that name, else entry 0.
  [[nodiscard]] static int HyperCasualIndex(const std::vector<MeshRef>& meshes,
                                            std::string_view skinName) noexcept;
  // The first two slots IntializeSkinTexture fills, from these three materials.
  [[nodiscard]] static std::array<MaterialRef, 2> SkinTextureSlots(int matNum, bool isZombie,
                                                                   const MaterialRef& skin,
                                                                   const MaterialRef& base,
                                                                   const MaterialRef& zombieSkin);
  // The first two slots of HyperCasual look `index`: the zombie's own, and swapped after it.
  [[nodiscard]] static std::array<MaterialRef, 2> HyperCasualSlots(int index, const MaterialRef& skin,
                                                                   const MaterialRef& base,
                                                                   const MaterialRef& zombieSkin);

 private:
  void DressHyperCasual(SkinnedMeshRenderer& body, int index);
};

}  // namespace crumble
