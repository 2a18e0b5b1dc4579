// SkinsItemHorizontal: one cell of the horizontal shop's strip. Until its skin is owned the cell shows
// only its template frame and its picture is off; a picture that is off takes no taps (its button,
// on the same object, is not interactable), so cells of skins not owned do not react.
// A tap on an owned cell gives it its active frame and equips the skin; the shop stays open, and other
// cells keep whatever frame they have.
// While enabled the cell listens to the picture's button; disabling it removes all its click listeners.
#pragma once

#include <memory>

#include "game/progression/Skin.h"
#include "platform/engine/Component.h"
#include "platform/ui/Image.h"

namespace crumble {

class SkinsItemHorizontal : public Component {
 public:
  // ---- settings (the cell template)
  Handle<Image> skinImg;    // off in the template; its object carries the cell's button
  Handle<Image> typeImage;  // the rarity frame
  SpriteRef uncommonActiveSpr, rareActiveSpr, epicActiveSpr;
  SpriteRef uncommonNotActiveSpr, rareNotActiveSpr, epicNotActiveSpr;

  [[nodiscard]] const std::shared_ptr<Skin>& GetSkin() const noexcept { return skin; }

  void Init(std::shared_ptr<Skin> s);
  // Shows the owned cell: its frame by rarity and its picture, which then takes taps.
  void UpdateUI();
  // The cell's tap.
  void Setup();
  // The panel granted this cell's skin at random.
  void GetFromRandomButton();

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Skin> skin;
};

}  // namespace crumble
