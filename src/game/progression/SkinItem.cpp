/*
 * Drives one shop cell, from filling it with a skin to buying or equipping that skin. Setup binds
 * the record and draws the cell, the two buttons lead to Buy and Use, and the panel calls
 * GetFromRandomButton for a skin won by chance. The record is shared, so setting Bought here is
 * visible to its other holders, and UpdateButtons derives the button state from it.
 */
#include "game/progression/SkinItem.h"

#include <charconv>

#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/progression/SkinsPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {
void ShowButton(const Handle<Button>& button, bool shown) {
  if (Button* b = button.get()) b->gameObject().SetActive(shown);
}
}  // namespace

void SkinItem::OnEnable() {
  if (Button* b = buyButton.get()) b->onClick.AddListener(*this, [this] { Buy(); });
  if (Button* b = useButton.get()) b->onClick.AddListener(*this, [this] { Use(); });
}

void SkinItem::OnDisable() {
  if (Button* b = buyButton.get()) b->onClick.RemoveAllListeners();
  if (Button* b = useButton.get()) b->onClick.RemoveAllListeners();
}

// Needs a non-null record, since the lines below dereference it unchecked. Ownership should
// already be loaded, because UpdateButtons reads Bought here.
void SkinItem::Setup(std::shared_ptr<Skin> s) {
  skin = std::move(s);
  if (Image* img = skinImg.get()) img->sprite = skin->Sprite;
  if (Text* cost = costText.get()) cost->text = std::to_string(skin->Cost);
  UpdateButtons();
  if (Image* badge = typeImage.get()) {
    switch (skin->Type) {
      case SkinType::Uncommon:
        badge->sprite = uncommonSpr;
        break;
      case SkinType::Rare:
        badge->sprite = rareSpr;
        break;
      case SkinType::Epic:
        badge->sprite = epicSpr;
        break;
      default:
        break;  // an unknown rarity keeps the template's badge
    }
  }
}

void SkinItem::UpdateButtons() {
  if (!skin || !skin->Bought) return;
  ShowButton(useButton, true);
  ShowButton(buyButton, false);
}

void SkinItem::Buy() {
  if (!skin || !GameManager::Instance) return;
  // The price is what the cell shows, which Setup filled from Cost.
  std::int32_t price = skin->Cost;
  if (const Text* cost = costText.get()) {
    const std::string& t = cost->text;
    // The parse starts at the first character and stops at the first non-digit, so "250 coins"
    // gives 250. If no number leads the text, or it does not fit, from_chars leaves price
    // untouched and the skin's Cost stands.
    std::from_chars(t.data(), t.data() + t.size(), price);
  }
  if (GameManager::Instance->Money() < price) {
    if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::NOT_ENOUGH_MONEY_TO_BUY_SKIN);
    return;
  }
  EquipSkin(*skin);
  if (SkinsPanel::Instance) SkinsPanel::Instance->OnSkinBought(*skin);
  GameManager::Instance->SubstractMoney(price);
  // Set here as well so that the cell is right even without a SkinsPanel, and before
  // UpdateButtons, which does nothing while Bought is false.
  skin->Bought = true;
  UpdateButtons();
  if (SkinsPanel::Instance) SkinsPanel::Instance->ClosePanel();
}

void SkinItem::Use() {
  if (skin) EquipSkin(*skin);
  if (SkinsPanel::Instance) SkinsPanel::Instance->ClosePanel();
}

// Changes only the shared record and this cell's buttons: no money is taken, nothing is equipped,
// and nothing is written to the store here.
void SkinItem::GetFromRandomButton() {
  if (!skin) return;
  skin->Bought = true;
  UpdateButtons();
}

}  // namespace crumble
