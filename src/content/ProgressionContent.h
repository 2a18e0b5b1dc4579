// ProgressionContent: the skins shop and the daily-reward calendar as scene objects, built from
// data/catalogue.json (the skins, and which shop layout the game scene carries) and data/daily.json
// (what each of the seven days gives).
//
// Arrangement: the game scene carries one shop. By default the horizontal layout (the calendar's skin
// days are granted through it); with "shopLayout": "grid" in catalogue.json the grid layout instead,
// and the calendar then grants its skin days through the grid shop. Both read and write the same
// ownership keys, so switching the setting keeps what the player owns.
//
// UI objects are named after the fields that hold them (all under the canvas given):
//   SkinsPanelHorizontal/panel: closeButton, contentParent (cells skinItems0..: skinImg, typeImage),
//       scrollLeftButton, scrollRightButton, randomSkinButton/randomSkinButtonText,
//       getMoneyButton, notEnoughCashImg
//   SkinsPanel/panel: closeButton, skinPanelsParentTransforms0.. (cells skinItems0..: skinImg,
//       typeImage, buyButton/costText, useButton), randomSkinButton, getMoneyButton, notEnoughCashImg
//   <shop>/randomSkinPanel: randomSkinImg, niceButton          (a child of the shop, over its window)
//   DailyRewards/panel: rewards0..rewards6 (amountText), offer (rewardsImg, amountText,
//       skinOrCashText), claimButton, closeButton
// Cells are named by catalogue index ("skinItems4/buyButton"), as the shops' skinItems hold them.
// Sprites are names the desktop renderer draws ("skin_<meshName>" portraits, "coin", "gift", "close",
// "panel", "button", ...); the strip's frames ("frame_rare", "frame_rare_active", ...) draw as plain
// rounded cells until the renderer gives them a look of their own.
//
// Call order: LoadProgression once at start-up (it throws DataError for a bad file); then, from the
// game scene's builder inside its construction scope and after the round's screens (so the shop and
// the calendar draw over the menu): AddProgressionScreens(world, canvas, data, sounds).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "game/progression/DailyRewards.h"
#include "game/progression/Skin.h"

namespace crumble {
class AudioClip;
class GameObject;
class SkinsPanel;
class SkinsPanelHorizontal;
class World;
}  // namespace crumble

namespace crumble::content {

struct LooksData;

enum class ShopLayout : std::uint8_t { Horizontal, Grid };

struct ProgressionData {
  ShopLayout shopLayout = ShopLayout::Horizontal;
  std::vector<Skin> skins;      // the catalogue, in store-index order
  std::vector<DailyGift> days;  // seven entries
};

// Reads and checks catalogue.json and daily.json. With `looks`, every skin must name one of its looks,
// and its sprite "skin_<meshName>" carries the portrait of that look as the player wears it (Looks.h).
[[nodiscard]] ProgressionData LoadProgression(const std::filesystem::path& dataDir,
                                              const LooksData* looks = nullptr);

// Fresh records for one shop (each shop owns its list).
[[nodiscard]] SkinList MakeSkinList(const std::vector<Skin>& skins);
// The number of pages the grid shop needs for `skinCount` skins, six to a page.
[[nodiscard]] std::size_t GridPagesFor(std::size_t skinCount) noexcept;

struct ProgressionSounds {
  std::shared_ptr<AudioClip> button;  // every click of the shop and the calendar
};

struct ProgressionScreens {
  SkinsPanel* grid = nullptr;                  // set when the scene carries the grid layout
  SkinsPanelHorizontal* horizontal = nullptr;  // set when it carries the horizontal layout
  DailyRewards* daily = nullptr;
};

// Each builds its screen as a child of `canvas`, window hidden; call inside the scene's construction scope.
SkinsPanel& AddGridShop(World& world, GameObject& canvas, const std::vector<Skin>& skins,
                        const ProgressionSounds& sounds);
SkinsPanelHorizontal& AddHorizontalShop(World& world, GameObject& canvas, const std::vector<Skin>& skins,
                                        const ProgressionSounds& sounds);
DailyRewards& AddDailyRewards(World& world, GameObject& canvas, const std::vector<DailyGift>& days,
                              const ProgressionSounds& sounds);
// The calendar, then the shop of data.shopLayout over it (a skin day opens the shop on top).
ProgressionScreens AddProgressionScreens(World& world, GameObject& canvas, const ProgressionData& data,
                                         const ProgressionSounds& sounds);

}  // namespace crumble::content
