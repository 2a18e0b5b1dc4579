/*
 * Carries the end of a round from payout to scene reload. PayRound sets `earned_` and the tripling
 * event adds to it, so the earned label follows that field, while the money label reads
 * GameManager's total. The derived panel supplies the money label, the tripling button and the
 * video request through virtual methods; the amounts and the event kind are fixed at construction.
 */
#include "game/screens/RoundEndPanel.h"

#include <string>

#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/liveops/InterstitialsManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace crumble {

std::span<const NamedMethod> RoundEndPanel::CallableMethods() const {
  // The string has to match the one OnClickContinue passes to Invoke.
  static constexpr NamedMethod kMethods[] = {Callable<&RoundEndPanel::Reload>("Reload")};
  return kMethods;
}

void RoundEndPanel::OnEnable() {
  if (Button* b = continueBtn.get()) b->onClick.AddListener(*this, [this] { OnClickContinue(); });
  if (Button* b = TriplingButton()) b->onClick.AddListener(*this, [this] { OnClickTripling(); });
  EventManager::Subscribe(EventKind::UPDATE_MONEY, *this, &RoundEndPanel::UpdateMoney);
  EventManager::Subscribe(tripled_, *this, &RoundEndPanel::GiveTrippleReward);
}

// Mirrors OnEnable pair by pair. TriplingButton() has to return the same button in both, or the
// listener stays on the earlier one.
void RoundEndPanel::OnDisable() {
  EventManager::Unsubscribe(EventKind::UPDATE_MONEY, *this, &RoundEndPanel::UpdateMoney);
  EventManager::Unsubscribe(tripled_, *this, &RoundEndPanel::GiveTrippleReward);
  if (Button* b = continueBtn.get()) b->onClick.RemoveListenersOf(*this);
  if (Button* b = TriplingButton()) b->onClick.RemoveListenersOf(*this);
}

PanelKeys::Screen RoundEndPanel::Keys() const {
  // With no back button and an empty back action, PanelKeys::Back does nothing for this screen.
  return {panel, nullptr, {}, continueBtn};
}

void RoundEndPanel::PlayClick() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
}

void RoundEndPanel::SetPanelShown(bool shown) {
  if (GameObject* p = panel.get()) p->SetActive(shown);
}

void RoundEndPanel::SetShown(Button* button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}

bool RoundEndPanel::PayRound() {
  if (!GameManager::Instance) return false;
  // Paid before UpdateMoney reads the total, so the label includes this round.
  GameManager::Instance->AddMoney(pay_);
  earned_ = pay_;
  ShowEarned();
  UpdateMoney();
  return true;
}

void RoundEndPanel::OnClickTripling() {
  PlayClick();
  ShowTriplingVideo();
}

void RoundEndPanel::GiveTrippleReward() {
  if (GameManager::Instance) GameManager::Instance->AddMoney(tripledExtra_);
  // With a base pay of 100 and an extra of 200, the label goes from "+100" to "+300".
  earned_ += tripledExtra_;
  ShowEarned();
  SetShown(TriplingButton(), false);
}

void RoundEndPanel::ShowEarned() {
  // Appended rather than "+" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
  // temporary string.
  if (Text* label = earnedTxt.get()) label->text = std::string("+").append(std::to_string(earned_));
}

void RoundEndPanel::UpdateMoney() {
  if (Text* label = MoneyLabel(); label && GameManager::Instance)
    label->text = std::to_string(GameManager::Instance->Money());
}

void RoundEndPanel::OnClickContinue() {
  PlayClick();
  if (InterstitialsManager::Instance) InterstitialsManager::Instance->ShowInterstitial("loose");
  Invoke("Reload", kReloadDelay);
}

void RoundEndPanel::Reload() {
  world().LoadScene(kGameScene);
}

}  // namespace crumble
