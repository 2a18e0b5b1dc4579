/*
 * Runs the panel shown after ON_DIED: it pays the player, offers a larger reward for an ad, and
 * reloads the game scene on continue. Showing and reloading are both delayed through Invoke, while
 * the ad's reward comes back as an event. Listeners live from OnEnable to OnDisable, and the two
 * must stay in step.
 */
#include "screens/Loose.h"

#include <string>

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdvertisementManager.h"
#include "services/InterstitialsManager.h"

namespace crumble {

std::span<const NamedMethod> Loose::CallableMethods() const {
  // These strings must match the ones passed to Invoke below. The array is static because the
  // returned span only points at it.
  static constexpr NamedMethod kMethods[] = {Callable<&Loose::ShowPanel>("ShowPanel"),
                                             Callable<&Loose::Reload>("Reload")};
  return kMethods;
}

void Loose::OnEnable() {
  if (Button* b = continueBtn.get()) b->onClick.AddListener(*this, [this] { OnClickContinue(); });
  if (Button* b = x3RewardBtn.get()) b->onClick.AddListener(*this, [this] { OnClickRewardX3(); });
  EventManager::Subscribe(EventKind::ON_DIED, *this, &Loose::ShowPanelWithDelay);
  EventManager::Subscribe(EventKind::REWARD_TRIPLED_ON_LOOSE, *this, &Loose::GiveTrippleReward);
  EventManager::Subscribe(EventKind::UPDATE_MONEY, *this, &Loose::UpdateMoney);
}

void Loose::OnDisable() {
  EventManager::Unsubscribe(EventKind::ON_DIED, *this, &Loose::ShowPanelWithDelay);
  EventManager::Unsubscribe(EventKind::REWARD_TRIPLED_ON_LOOSE, *this, &Loose::GiveTrippleReward);
  EventManager::Unsubscribe(EventKind::UPDATE_MONEY, *this, &Loose::UpdateMoney);
  // Removal by owner leaves other components' listeners alone; without it, enabling again would
  // make one click run the handler twice.
  if (Button* b = continueBtn.get()) b->onClick.RemoveListenersOf(*this);
  if (Button* b = x3RewardBtn.get()) b->onClick.RemoveListenersOf(*this);
}

void Loose::ShowPanelWithDelay() {
  Invoke("ShowPanel", kShowDelay);
}

void Loose::ShowPanel() {
  if (GameObject* p = panel.get()) p->SetActive(true);
  // Shown again each time, since GiveTrippleReward hides it.
  if (Button* b = x3RewardBtn.get()) b->gameObject().SetActive(true);
  if (!GameManager::Instance) return;
  // Every call pays kPay, so showing the panel twice pays twice.
  GameManager::Instance->AddMoney(kPay);
  UpdateMoney();
}

void Loose::OnClickRewardX3() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
  // Only requests the ad; the money is added in GiveTrippleReward, when REWARD_TRIPLED_ON_LOOSE
  // arrives.
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->ShowRewardedAdToTrippleLooseReward();
}

void Loose::GiveTrippleReward() {
  // Added on top of the kPay already given by ShowPanel, so it is the difference and not the full
  // reward.
  if (GameManager::Instance) GameManager::Instance->AddMoney(kTripledExtra);
  if (Button* b = x3RewardBtn.get()) b->gameObject().SetActive(false);
}

void Loose::UpdateMoney() {
  if (Text* label = moneyTxt.get(); label && GameManager::Instance)
    label->text = std::to_string(GameManager::Instance->Money());
}

void Loose::OnClickContinue() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
  if (InterstitialsManager::Instance) InterstitialsManager::Instance->ShowInterstitial("loose");
  // Scheduled whether or not there is an InterstitialsManager, so continuing does not depend on an
  // ad.
  Invoke("Reload", kReloadDelay);
}

void Loose::Reload() {
  world().LoadScene(kGameScene);
}

}  // namespace crumble
