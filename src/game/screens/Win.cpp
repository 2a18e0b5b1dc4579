#include "game/screens/Win.h"

#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "platform/engine/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace crumble {

void Win::OnEnable() {
  RoundEndPanel::OnEnable();
  EventManager::Subscribe(EventKind::ON_WIN, *this, &Win::ShowPanel);
}

void Win::OnDisable() {
  EventManager::Unsubscribe(EventKind::ON_WIN, *this, &Win::ShowPanel);
  RoundEndPanel::OnDisable();
}

Text* Win::MoneyLabel() const {
  return moneyText.get();
}

Button* Win::TriplingButton() const {
  return x3RewardButton.get();
}

void Win::ShowPanel() {
  SetPanelShown(true);
  if (Animator* crown = crownAnim.get()) crown->SetTrigger("isWin");
  if (!PayRound()) return;
  // After the panel is up: the trophy display on it has read the rank before this win.
  GameManager::Instance->AddRank(1);
}

void Win::ShowTriplingVideo() {
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->ShowRewardedAdToTrippleReward();
}

}  // namespace crumble
