/*
 * Controls one cell of the strip, which stays in its template look until its skin is owned. Init
 * binds the record and calls UpdateUI for an owned skin; a later random grant reaches UpdateUI
 * through GetFromRandomButton. UpdateUI makes the picture's button interactable, and a tap on it
 * runs Setup, which equips the skin.
 */
#include "game/progression/SkinsItemHorizontal.h"

#include "game/progression/SkinsShop.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"

namespace crumble {
namespace {
// The button is looked up on the picture's object each time; null covers both a missing picture
// and a picture without a button.
Button* PictureButton(const Handle<Image>& picture) {
  Image* img = picture.get();
  return img ? img->gameObject().GetComponent<Button>() : nullptr;
}

void SetFrame(const Handle<Image>& frame, SkinType type, const SpriteRef& uncommon, const SpriteRef& rare,
              const SpriteRef& epic) {
  Image* img = frame.get();
  if (!img) return;
  switch (type) {
    case SkinType::Uncommon:
      img->sprite = uncommon;
      break;
    case SkinType::Rare:
      img->sprite = rare;
      break;
    case SkinType::Epic:
      img->sprite = epic;
      break;
    default:
      break;  // an unknown rarity keeps the frame it has
  }
}
}  // namespace

void SkinsItemHorizontal::OnEnable() {
  if (Button* b = PictureButton(skinImg)) b->onClick.AddListener(*this, [this] { Setup(); });
}

void SkinsItemHorizontal::OnDisable() {
  if (Button* b = PictureButton(skinImg)) b->onClick.RemoveAllListeners();
}

void SkinsItemHorizontal::Init(std::shared_ptr<Skin> s) {
  skin = std::move(s);
  if (skin->Bought) UpdateUI();
}

// Reads skin unchecked, so callers must make sure it is set. It applies the not-active frame, as
// owning a skin does not mean wearing it.
void SkinsItemHorizontal::UpdateUI() {
  SetFrame(typeImage, skin->Type, uncommonNotActiveSpr, rareNotActiveSpr, epicNotActiveSpr);
  if (Image* img = skinImg.get()) {
    img->SetEnabled(true);
    img->sprite = skin->Sprite;
  }
  if (Button* b = PictureButton(skinImg)) b->interactable = true;
}

void SkinsItemHorizontal::Setup() {
  if (!skin) return;
  // The Bought test chooses only the frame. What holds taps back on a skin not owned is the
  // button's interactable state, which UpdateUI turns on.
  if (skin->Bought) SetFrame(typeImage, skin->Type, uncommonActiveSpr, rareActiveSpr, epicActiveSpr);
  EquipSkin(*skin);
}

void SkinsItemHorizontal::GetFromRandomButton() {
  if (!skin) return;
  skin->Bought = true;
  UpdateUI();
}

}  // namespace crumble
