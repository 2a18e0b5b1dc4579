// SkinsPanel: the skins shop in its grid layout. The catalogue's cells are spread over pages
// (containers), six to a page, built on the first opening after a scene load and kept; a skin is bought
// with money from its cell, an owned one equipped from it; a rewarded video grants a random skin not
// yet owned (GET_RANDOM_SKIN), another 200 money (GET_FREE_MONEY). A scene singleton: Instance is set
// when the object is created. Shared behaviour and wiring: SkinsShop.h.
//
// Limit: at most six skins per page, so the catalogue holds at most 6 × pages skins (asserted).
// This layout raises no CLOSE_SKINS. In a scene without the horizontal layout the calendar grants its
// skin days through this one (SkinsShop::GiveRandomSkin(SkinType)).
#pragma once

#include <vector>

#include "game/progression/SkinItem.h"
#include "game/progression/SkinsShop.h"
#include "platform/engine/World.h"

namespace crumble {

class SkinsPanel : public SkinsShop {
 public:
  static constexpr int kCellsPerPage = 6;
  static constexpr std::int32_t kFreeMoney = 200;

  static inline WorldInstance<SkinsPanel> Instance;

  // ---- settings
  Template skinPrefab;                                         // a cell: its root carries a SkinItem
  std::vector<Handle<GameObject>> skinPanelsParentTransforms;  // the pages

  // ---- state
  std::vector<Handle<SkinItem>> skinItems;  // the cells built so far, in catalogue order

  // Shows the window (and a click); builds it on the first opening.
  void OpenPanel() override;
  void ClosePanel() override;
  void Init() override;
  // Asks for the random-skin rewarded video; the grant comes with GET_RANDOM_SKIN.
  void GetRandomSkin() override;
  void GiveFreeMoney() override;

  void Awake() override { Instance = HandleOf(this); }

 protected:
  void MarkCellsOwned(const Skin& s) override;
};

}  // namespace crumble
