/*
 * Runs the win panel from ON_WIN to scene reload. ShowPanel brings it up and pays; X3Reward only
 * requests the rewarded video, and the extra money comes later, when REWARD_TRIPLED is heard.
 * `earned_` holds what the round has paid and feeds the earned label, whereas the money label is
 * read from GameManager. The component has to be enabled when ON_WIN is raised, since it
 * subscribes in OnEnable.
 */
#include "game/screens/Win.h"

#include <string>

#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "game/liveops/InterstitialsManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace crumble {

std::span<const NamedMethod> Win::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&Win::Reload>("Reload")};
  return kMethods;
}

void Win::OnEnable() {
  if (Button* b = continueBtn.get()) b->onClick.AddListener(*this, [this] { OnClickContinue(); });
  if (Button* b = x3RewardButton.get()) b->onClick.AddListener(*this, [this] { X3Reward(); });
  EventManager::Subscribe(EventKind::ON_WIN, *this, &Win::ShowPanel);
  EventManager::Subscribe(EventKind::UPDATE_MONEY, *this, &Win::UpdateMoney);
  EventManager::Subscribe(EventKind::REWARD_TRIPLED, *this, &Win::GiveTrippleReward);
}

void Win::OnDisable() {
  EventManager::Unsubscribe(EventKind::ON_WIN, *this, &Win::ShowPanel);
  EventManager::Unsubscribe(EventKind::UPDATE_MONEY, *this, &Win::UpdateMoney);
  EventManager::Unsubscribe(EventKind::REWARD_TRIPLED, *this, &Win::GiveTrippleReward);
  if (Button* b = continueBtn.get()) b->onClick.RemoveListenersOf(*this);
  if (Button* b = x3RewardButton.get()) b->onClick.RemoveListenersOf(*this);
}

void Win::ShowPanel() {
  // Activation lets Rank read the old points. With seven dots and 7 points it finds band 1 with no
  // wins and animates the first dot; had AddRank run first, it would read 8, fill the first dot at
  // once and animate the second.
  if (GameObject* p = panel.get()) p->SetActive(true);
  if (Animator* crown = crownAnim.get()) crown->SetTrigger("isWin");
  if (!GameManager::Instance) return;
  GameManager::Instance->AddMoney(kPay);
  earned_ = kPay;
  ShowEarned();
  UpdateMoney();
  // After the panel is up: the trophy display on it has read the rank before this win.
  GameManager::Instance->AddRank(1);
}

void Win::X3Reward() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->ShowRewardedAdToTrippleReward();
}

void Win::GiveTrippleReward() {
  if (GameManager::Instance) GameManager::Instance->AddMoney(kTripledExtra);
  // 100 from ShowPanel plus 200 here shows "+300".
  earned_ += kTripledExtra;
  ShowEarned();
  // Hidden so that this button can't ask for the video again after the payout.
  if (Button* b = x3RewardButton.get()) b->gameObject().SetActive(false);
}

void Win::ShowEarned() {
  // Appended rather than "+" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
  // temporary string.
  if (Text* label = earnedTxt.get()) label->text = std::string("+").append(std::to_string(earned_));
}

void Win::UpdateMoney() {
  if (Text* label = moneyText.get(); label && GameManager::Instance)
    label->text = std::to_string(GameManager::Instance->Money());
}

void Win::OnClickContinue() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
  if (InterstitialsManager::Instance) InterstitialsManager::Instance->ShowInterstitial("loose");
  // The delay counts from the tap, whether or not an interstitial was requested.
  Invoke("Reload", kReloadDelay);
}

void Win::Reload() {
  world().LoadScene(kGameScene);
}

}  // namespace crumble
