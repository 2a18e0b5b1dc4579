// SkinsPanelHorizontal: the skins shop in its horizontal layout: one strip of cells under a single
// container, the main camera zoomed in on the player's character while the shop is open (field of
// view 25 on opening, 40 on closing, over 1 s each), and skins sold only by chance: a random skin not
// yet owned costs 500 money. An owned cell equips its skin when tapped. It also grants the calendar's
// skin days (SkinsShop::GiveRandomSkin(SkinType)). A scene singleton: Instance is set when the object
// is created. Shared behaviour and wiring: SkinsShop.h.
//
// The strip (contentParent) widens as cells are added: past 8 cells, at every even count, its right
// edge moves 400 layout units further right; with N > 8 cells by 400 × ((N − 8) div 2).
// The random-skin button takes no money when no skin is left to grant, and then says so
// (randomSkinButtonText shows soldOutCaption and the button is not interactable).
// Raises CLOSE_SKINS when the shop closes. The free-money video adds 150 here.
#pragma once

#include <string>
#include <vector>

#include "game/progression/SkinsItemHorizontal.h"
#include "game/progression/SkinsShop.h"
#include "platform/engine/World.h"

namespace crumble {

class RectTransform;
class Text;

class SkinsPanelHorizontal : public SkinsShop {
 public:
  static constexpr std::int32_t kRandomSkinPrice = 500;
  static constexpr std::int32_t kFreeMoney = 150;
  static constexpr std::size_t kCellsInFirstWidth = 8;
  static constexpr float kWidthPerTwoCells = 400.0f;  // layout units
  static constexpr float kOpenFieldOfView = 25.0f;
  static constexpr float kClosedFieldOfView = 40.0f;
  static constexpr float kZoomSeconds = 1.0f;

  static inline WorldInstance<SkinsPanelHorizontal> Instance;

  // ---- settings
  Template skinPrefab;  // a cell: its root carries a SkinsItemHorizontal
  Handle<RectTransform> contentParent;
  Handle<Text> randomSkinButtonText;  // optional: the random-skin button's caption
  std::string randomSkinCaption = "500";
  std::string soldOutCaption = "ALL OWNED";

  // ---- state
  std::vector<Handle<SkinsItemHorizontal>> skinItems;  // the cells built so far, in catalogue order

  // Zooms in, shows the window (and a click); builds it on the first opening.
  void OpenPanel() override;
  void ClosePanel() override;
  void Init() override;
  // Buys a random skin not owned for 500 money; short of it, the notice flashes.
  void GetRandomSkin() override;
  void GiveFreeMoney() override;

  void Awake() override { Instance = HandleOf(this); }

 protected:
  void MarkCellsOwned(const Skin& s) override;
  void RefreshRandomSkinButton() override;

 private:
  void Zoom(float fieldOfView);
};

}  // namespace crumble
