/*
 * Builds the paged grid of cells on the first opening and passes ownership changes on to them.
 * Init loads stored ownership before creating cells, because each cell picks its buttons from
 * Bought during Setup. The random-skin button only requests a video; no skin is granted in that
 * call.
 */
#include "game/progression/SkinsPanel.h"

#include "game/core/GameManager.h"
#include "game/liveops/AdvertisementManager.h"

namespace crumble {

void SkinsPanel::OpenPanel() {
  SetShown(panel, true);
  PlayClick();
  Init();
}

void SkinsPanel::ClosePanel() {
  SetShown(panel, false);
  PlayClick();
}

void SkinsPanel::Init() {
  if (isInitialized) return;
  // Set before the building starts, so later openings reuse the cells instead of adding a second
  // set, even if building stopped early at a missing page.
  isInitialized = true;
  LoadBoughtSkins();
  CRUMBLE_ASSERT(skins.size() <= skinPanelsParentTransforms.size() * kCellsPerPage,
                 "the grid shop holds six skins per page: give it more pages or fewer skins");
  for (std::size_t i = 0; i < skins.size(); ++i) {
    // Integer division picks the page: skins 0 to 5 go to page 0, and skin 13 to page 2, so 14
    // skins need three pages.
    GameObject* page = skinPanelsParentTransforms[i / kCellsPerPage].get();
    if (!page) return;
    GameObject& cell = world().Instantiate(skinPrefab, &page->transform());
    auto* item = cell.GetComponent<SkinItem>();
    CRUMBLE_ASSERT(item, "the grid shop's cell template must carry a SkinItem on its root");
    item->Setup(skins[i]);
    skinItems.push_back(HandleOf(item));
  }
}

void SkinsPanel::GetRandomSkin() {
  PlayClick();
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->ShowRewardedAdToGetRandomSkin();
}

void SkinsPanel::GiveFreeMoney() {
  if (GameManager::Instance) GameManager::Instance->AddMoney(kFreeMoney);
}

void SkinsPanel::MarkCellsOwned(const Skin& s) {
  // Before the first opening the list is empty and nothing is marked; cells built later read
  // Bought in Setup.
  for (const auto& item : skinItems)
    if (item && item->GetSkin().get() == &s) item->GetFromRandomButton();
}

}  // namespace crumble
