// SkinItem: one cell of the grid shop (SkinsPanel): the skin's picture, its price, its rarity badge,
// and a buy button that turns into a use button once the skin is owned (never back).
//
// Buy pays the price shown on costText when the money reaches it (equal is enough), equips the skin,
// stores its ownership and closes the shop; short of money it raises NOT_ENOUGH_MONEY_TO_BUY_SKIN and
// changes nothing. Use equips an owned skin and closes the shop. While enabled the cell listens to
// its two buttons; disabling it removes all their click listeners.
#pragma once

#include <memory>

#include "game/progression/Skin.h"
#include "platform/engine/Component.h"
#include "platform/ui/Image.h"

namespace crumble {

class Button;
class Text;

class SkinItem : public Component {
 public:
  // ---- settings (the cell template)
  Handle<Image> skinImg;
  Handle<Text> costText;
  Handle<Button> buyButton;  // shown while the skin is not owned
  Handle<Button> useButton;  // shown once it is
  Handle<Image> typeImage;   // the rarity badge
  SpriteRef uncommonSpr, rareSpr, epicSpr;

  [[nodiscard]] const std::shared_ptr<Skin>& GetSkin() const noexcept { return skin; }

  void Setup(std::shared_ptr<Skin> s);
  // Shows the owned state when the skin is owned; otherwise changes nothing.
  void UpdateButtons();
  void Buy();
  void Use();
  // The panel granted this cell's skin at random.
  void GetFromRandomButton();

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Skin> skin;
};

}  // namespace crumble
