// SkinsShop: what the two layouts of the skins shop share (SkinsPanel, the grid of pages, and
// SkinsPanelHorizontal, the strip): the catalogue, the shop window, the notice that money is short,
// the random-skin window, the free-money button, and their wiring.
//
// Wiring: while enabled the shop hears OPEN_SKINS (OpenPanel), NOT_ENOUGH_MONEY_TO_BUY_SKIN
// (ShowNotEnoughCash), GET_RANDOM_SKIN (GiveRandomSkin) and GET_FREE_MONEY (GiveFreeMoney), whether or
// not its window is shown, and listens to closeButton, randomSkinButton, niceButton and getMoneyButton;
// disabling it removes all four subscriptions and every click listener of those buttons. So the
// component belongs on an object that stays active while `panel` (the window) comes and goes.
// Units: seconds of game time for the notice (full opacity at once, 1 s later a 1 s fade out).
// Not here: building the cells and how they are laid out (the layouts and the content).
#pragma once

#include <memory>
#include <span>

#include "game/progression/Skin.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class AudioClip;
class Button;
class Image;

class SkinsShop : public Component {
 public:
  // ---- settings
  Handle<GameObject> panel;  // the shop window
  Handle<Button> closeButton;
  SkinList skins;  // the catalogue; a skin's position is its store index
  Handle<Image> notEnoughCashImg;
  std::shared_ptr<AudioClip> buttonSfx;
  Handle<Button> randomSkinButton;
  Handle<GameObject> randomSkinPanel;
  Handle<Image> randomSkinImg;
  Handle<Button> niceButton;
  Handle<Button> getMoneyButton;

  // ---- state
  bool isInitialized = false;        // the cells have been built, and ownership loaded
  std::shared_ptr<Skin> randomSkin;  // the skin granted last at random

  // ---- operations that differ between the layouts
  virtual void OpenPanel() = 0;
  virtual void ClosePanel() = 0;
  virtual void Init() = 0;
  virtual void GetRandomSkin() = 0;
  virtual void GiveFreeMoney() = 0;
  // A skin not owned (by the store's ownership), at random, shown in the random-skin window;
  // nothing when every skin is owned.
  void GiveRandomSkin();

  // ---- shared operations
  void LoadBoughtSkins();
  // Marks `s` owned and stores its key (every index holding this very record).
  void OnSkinBought(const Skin& s);
  void ShowNotEnoughCash();
  void HideNotEnoughCash();  // by delayed call only
  void GetMoney();
  // Equips the skin granted last and closes its window; the shop window stays open.
  void CloseRandomSkinPanel();
  // The calendar's grant: shows the random-skin window (over the calendar; the shop's own window stays
  // closed) with a skin not owned of `skinType` if one is left, else of any rarity; nothing at all
  // when every skin is owned. Ownership is read from the store first, as the shop's opening does, so
  // a skin owned is never granted again, opened shop or not.
  void GiveRandomSkin(SkinType skinType);

  void OnEnable() override;
  void OnDisable() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 protected:
  void PlayClick() const;
  // Presents `s` in the random-skin window, marks it owned, stores it and updates its cells.
  void Grant(const std::shared_ptr<Skin>& s);
  // The cells showing `s` switch to owned.
  virtual void MarkCellsOwned(const Skin& s) = 0;
  // Called when the random-skin button may have to show another state.
  virtual void RefreshRandomSkinButton() {}
};

// Shared by the shops and the calendar.
void SetShown(const Handle<GameObject>& object, bool shown);
void SetShown(GameObject* object, bool shown);
// Equips the skin on the player's character (CharactersManager), when there is one.
void EquipSkin(const Skin& skin);

}  // namespace crumble
