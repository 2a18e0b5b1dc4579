/*
 * Runs the money notice and the random-skin window for both shop layouts, leaving the opening,
 * closing and cell updates to virtual methods. Events and clicks arrive through the wiring made in
 * OnEnable. A random grant first reloads ownership from the store, draws a skin not owned, then
 * goes through Grant, which shows, marks and stores it. randomSkin carries that skin on to
 * CloseRandomSkinPanel, so a granted skin is owned at once but equipped only when its window is
 * closed.
 */
#include "game/progression/SkinsShop.h"

#include "game/arena/CharactersManager.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace crumble {
namespace {
constexpr float kNoticeHoldSeconds = 1.0f;
constexpr float kNoticeFadeSeconds = 1.0f;

// The handler may be a virtual method, such as ClosePanel: a call through the member pointer still
// reaches the layout's override. A button that is not set is skipped.
void Listen(const Handle<Button>& button, SkinsShop& shop, void (SkinsShop::*handler)()) {
  if (Button* b = button.get()) b->onClick.AddListener(shop, [&shop, handler] { (shop.*handler)(); });
}
void ClearListeners(const Handle<Button>& button) {
  if (Button* b = button.get()) b->onClick.RemoveAllListeners();
}
}  // namespace

void SetShown(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
void SetShown(const Handle<GameObject>& object, bool shown) {
  SetShown(object.get(), shown);
}

void EquipSkin(const Skin& skin) {
  if (CharactersManager::Instance) CharactersManager::Instance->SetupSkin(skin.meshName);
}

// ============================================================================ wiring

std::span<const NamedMethod> SkinsShop::CallableMethods() const {
  // Static because the returned span only points at the table, which must outlive the call. A
  // method started by name with Invoke needs its entry here.
  static constexpr NamedMethod kMethods[] = {
      Callable<&SkinsShop::HideNotEnoughCash>("HideNotEnoughCash"),
  };
  return kMethods;
}

void SkinsShop::OnEnable() {
  using Handler = void (SkinsShop::*)();
  EventManager::Subscribe(EventKind::OPEN_SKINS, *this, &SkinsShop::OpenPanel);
  EventManager::Subscribe(EventKind::NOT_ENOUGH_MONEY_TO_BUY_SKIN, *this, &SkinsShop::ShowNotEnoughCash);
  // GiveRandomSkin has two overloads; the cast picks the one without arguments.
  EventManager::Subscribe(EventKind::GET_RANDOM_SKIN, *this,
                          static_cast<Handler>(&SkinsShop::GiveRandomSkin));
  EventManager::Subscribe(EventKind::GET_FREE_MONEY, *this, &SkinsShop::GiveFreeMoney);
  Listen(closeButton, *this, &SkinsShop::ClosePanel);
  Listen(randomSkinButton, *this, &SkinsShop::GetRandomSkin);
  Listen(niceButton, *this, &SkinsShop::CloseRandomSkinPanel);
  Listen(getMoneyButton, *this, &SkinsShop::GetMoney);
}

void SkinsShop::OnDisable() {
  using Handler = void (SkinsShop::*)();
  EventManager::Unsubscribe(EventKind::OPEN_SKINS, *this, &SkinsShop::OpenPanel);
  EventManager::Unsubscribe(EventKind::NOT_ENOUGH_MONEY_TO_BUY_SKIN, *this, &SkinsShop::ShowNotEnoughCash);
  EventManager::Unsubscribe(EventKind::GET_RANDOM_SKIN, *this,
                            static_cast<Handler>(&SkinsShop::GiveRandomSkin));
  EventManager::Unsubscribe(EventKind::GET_FREE_MONEY, *this, &SkinsShop::GiveFreeMoney);
  ClearListeners(closeButton);
  ClearListeners(randomSkinButton);
  ClearListeners(niceButton);
  ClearListeners(getMoneyButton);
}

// ============================================================================ shared operations

void SkinsShop::PlayClick() const {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
}

void SkinsShop::LoadBoughtSkins() {
  // The crumble:: prefix is needed: inside the class the bare name finds this method, which hides
  // the free function taking the store and the catalogue. With no store, nothing is loaded.
  if (const PrefsStore* prefs = world().Service<PrefsStore>()) crumble::LoadBoughtSkins(*prefs, skins);
}

void SkinsShop::OnSkinBought(const Skin& s) {
  StoreSkinBought(world().Service<PrefsStore>(), skins, s);
}

void SkinsShop::ShowNotEnoughCash() {
  Image* notice = notEnoughCashImg.get();
  if (!notice) return;
  notice->gameObject().SetActive(true);
  // A fade of zero length brings back full opacity at once, undoing the transparency an earlier
  // HideNotEnoughCash left behind.
  Tweens::Of(world()).Fade(*notice, 1.0f, 0.0f);
  Invoke("HideNotEnoughCash", kNoticeHoldSeconds);
}

void SkinsShop::HideNotEnoughCash() {
  // The notice stays active, fully transparent, afterwards.
  if (Image* notice = notEnoughCashImg.get()) Tweens::Of(world()).Fade(*notice, 0.0f, kNoticeFadeSeconds);
}

void SkinsShop::GetMoney() {
  PlayClick();
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->ShowRewardedAdToGetMoney();
}

void SkinsShop::CloseRandomSkinPanel() {
  PlayClick();
  // Grant hid this button; it comes back before RefreshRandomSkinButton, so the layout has the
  // last word on its state.
  if (Button* b = randomSkinButton.get()) b->gameObject().SetActive(true);
  if (randomSkin) EquipSkin(*randomSkin);
  SetShown(randomSkinPanel, false);
  RefreshRandomSkinButton();
}

void SkinsShop::GiveRandomSkin() {
  LoadBoughtSkins();
  // The draw gives null when every skin is owned, and then no window opens.
  if (std::shared_ptr<Skin> s = DrawSkinNotOwned(random(), skins)) Grant(s);
}

void SkinsShop::GiveRandomSkin(SkinType skinType) {
  // The store says what is owned, whether or not the shop has been opened in this scene.
  LoadBoughtSkins();
  // Asks about the whole catalogue, not just skinType. Grant dereferences its skin, so it must not
  // be reached with nothing left to draw.
  if (!AnySkinLeft(skins)) return;
  // Only the NEW SKIN card, over the calendar: the shop's window would stack a third panel with a
  // second close button on it.
  Grant(DrawSkinNotOwned(random(), skins, skinType));
}

void SkinsShop::Grant(const std::shared_ptr<Skin>& s) {
  // Kept so that CloseRandomSkinPanel can equip it; the next grant replaces it.
  randomSkin = s;
  if (Button* b = randomSkinButton.get()) b->gameObject().SetActive(false);
  SetShown(randomSkinPanel, true);
  if (Image* img = randomSkinImg.get()) img->sprite = s->Sprite;
  s->Bought = true;
  OnSkinBought(*s);
  MarkCellsOwned(*s);
}

}  // namespace crumble
