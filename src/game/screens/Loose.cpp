/*
 * Handles the player's defeat, from the death event to the reload of the game scene.
 * ShowPanelWithDelay fixes the place at once and ShowPanel follows by delayed call, paying the
 * base reward; the tripling event later adds to the same earned_ total. Watching is a side loop:
 * OnClickWatch hides the panel and starts Watch, which steers the camera each frame through Leader
 * and brings the panel back itself. Because Watch reactivates the panel directly rather than
 * through ShowPanel, the reward is not paid again.
 */
#include "game/screens/Loose.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/arena/CameraFollow.h"
#include "game/arena/PlayerController.h"
#include "game/bots/BotsManager.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "game/liveops/InterstitialsManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {

void SetShown(const Handle<Button>& button, bool shown) {
  if (Button* b = button.get()) b->gameObject().SetActive(shown);
}

// Shown all along so the panel keeps its layout; pressable while there is something to watch.
void SetPressable(const Handle<Button>& button, bool pressable) {
  if (Button* b = button.get()) b->interactable = pressable;
}

// A bot still in the round, not yet below the floor's death line.
bool Alive(const GameObject& bot) {
  // An object waiting to be destroyed can still turn up in a search, so it is ruled out before its
  // components are read.
  if (bot.destroyPending() || !bot.activeInHierarchy()) return false;
  const PlayerController* c = bot.GetComponent<PlayerController>();
  return c && !c->isDied;
}

// An alive bot on its feet: one falling is not followed down into the water.
bool Standing(const GameObject& bot) {
  // Alive has already proved that the component exists, so it can be dereferenced here without
  // another check; the order of the two tests matters.
  return Alive(bot) && !bot.GetComponent<PlayerController>()->isFalling;
}

}  // namespace

std::span<const NamedMethod> Loose::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&Loose::ShowPanel>("ShowPanel"),
                                             Callable<&Loose::Reload>("Reload")};
  return kMethods;
}

void Loose::OnEnable() {
  if (Button* b = continueBtn.get()) b->onClick.AddListener(*this, [this] { OnClickContinue(); });
  if (Button* b = x3RewardBtn.get()) b->onClick.AddListener(*this, [this] { OnClickRewardX3(); });
  if (Button* b = watchBtn.get()) b->onClick.AddListener(*this, [this] { OnClickWatch(); });
  if (Button* b = stopWatchBtn.get()) b->onClick.AddListener(*this, [this] { OnClickStopWatch(); });
  EventManager::Subscribe(EventKind::ON_DIED, *this, &Loose::ShowPanelWithDelay);
  EventManager::Subscribe(EventKind::REWARD_TRIPLED_ON_LOOSE, *this, &Loose::GiveTrippleReward);
  EventManager::Subscribe(EventKind::UPDATE_MONEY, *this, &Loose::UpdateMoney);
}

void Loose::OnDisable() {
  EventManager::Unsubscribe(EventKind::ON_DIED, *this, &Loose::ShowPanelWithDelay);
  EventManager::Unsubscribe(EventKind::REWARD_TRIPLED_ON_LOOSE, *this, &Loose::GiveTrippleReward);
  EventManager::Unsubscribe(EventKind::UPDATE_MONEY, *this, &Loose::UpdateMoney);
  // Removes only this component's listeners; those others have put on the same buttons stay.
  for (const Handle<Button>* button : {&continueBtn, &x3RewardBtn, &watchBtn, &stopWatchBtn})
    if (Button* b = button->get()) b->onClick.RemoveListenersOf(*this);
}

std::string Loose::PlaceText(int place, int field) {
  const int tens = place % 100;
  const char* suffix = "th";
  // 11, 12 and 13 keep "th" in every hundred, which is why the last two digits are tested first:
  // 112 gives 12 and stays "112th", while 21 passes, ends in 1 and becomes "21st".
  if (tens < 11 || tens > 13) {
    switch (place % 10) {
      case 1:
        suffix = "st";
        break;
      case 2:
        suffix = "nd";
        break;
      case 3:
        suffix = "rd";
        break;
      default:
        break;
    }
  }
  return std::to_string(place) + suffix + " of " + std::to_string(field);
}

void Loose::ShowPanelWithDelay() {
  // Counted at the fall itself: bots that go in the second before the panel placed below the player.
  if (const BotsManager* roster = BotsManager::Instance.get()) {
    // The player counts as one of the field. With 20 spawn positions and 6 bots left, this gives
    // place 7 of 21. The clamp keeps the place between 1 and the field size whatever the roster
    // reports.
    field_ = static_cast<int>(roster->botsSpawnPos.size()) + 1;
    place_ = std::clamp(roster->BotsLeft() + 1, 1, field_);
  }
  Invoke("ShowPanel", kShowDelay);
}

void Loose::ShowPanel() {
  if (GameObject* p = panel.get()) p->SetActive(true);
  if (Button* b = x3RewardBtn.get()) b->gameObject().SetActive(true);
  // place_ is still 0 if no roster was there at the death; the label is then left empty.
  if (Text* label = placeTxt.get()) label->text = place_ > 0 ? PlaceText(place_, field_) : "";
  SetPressable(watchBtn, BotsManager::Instance && BotsManager::Instance->BotsLeft() > 0);
  SetShown(stopWatchBtn, false);
  if (!GameManager::Instance) return;
  GameManager::Instance->AddMoney(kPay);
  // Set, not added: each showing starts its total from the base pay, and GiveTrippleReward builds
  // on it, 50 + 100 = 150.
  earned_ = kPay;
  ShowEarned();
  UpdateMoney();
}

void Loose::OnClickRewardX3() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
  // Nothing is paid here; the extra money comes with REWARD_TRIPLED_ON_LOOSE, in
  // GiveTrippleReward.
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->ShowRewardedAdToTrippleLooseReward();
}

void Loose::GiveTrippleReward() {
  if (GameManager::Instance) GameManager::Instance->AddMoney(kTripledExtra);
  earned_ += kTripledExtra;
  ShowEarned();
  if (Button* b = x3RewardBtn.get()) b->gameObject().SetActive(false);
}

void Loose::ShowEarned() {
  // Appended rather than "+" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
  // temporary string.
  if (Text* label = earnedTxt.get()) label->text = std::string("+").append(std::to_string(earned_));
}

void Loose::UpdateMoney() {
  if (Text* label = moneyTxt.get(); label && GameManager::Instance)
    label->text = std::to_string(GameManager::Instance->Money());
}

void Loose::OnClickContinue() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
  if (InterstitialsManager::Instance) InterstitialsManager::Instance->ShowInterstitial("loose");
  Invoke("Reload", kReloadDelay);
}

void Loose::Reload() {
  world().LoadScene(kGameScene);
}

// ---- watching the survivors

void Loose::OnClickWatch() {
  // watching_ keeps a second press from starting another Watch beside the first. With no watchBtn
  // set, only that flag is tested.
  if (Button* b = watchBtn.get(); watching_ || (b && !b->interactable)) return;
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
  watching_ = true;
  // Cleared before the sequence starts: a stop left over from an earlier watch would end the new
  // one at its first check.
  stopWatching_ = false;
  if (GameObject* p = panel.get()) p->SetActive(false);
  SetShown(stopWatchBtn, true);
  StartSequence(Watch());
}

void Loose::OnClickStopWatch() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
  // Only raises the flag; Watch sees it on its next pass and does the tidying up, so both ways of
  // ending share one path.
  stopWatching_ = true;
}

GameObject* Loose::Leader(GameObject* current) const {
  std::vector<GameObject*> bots;
  world().FindGameObjectsWithTag("Bot", bots);
  GameObject* best = nullptr;
  for (GameObject* bot : bots)
    if (Standing(*bot) && (!best || bot->transform().position().y > best->transform().position().y))
      best = bot;
  // The margin stops the camera from hopping between bots at similar heights. With the highest at
  // 10, a current bot at 9 is kept (9 > 8.5), but one at 8 loses the camera. A current bot that is
  // falling or gone is dropped regardless of height.
  if (best && current && current != best && Standing(*current) &&
      current->transform().position().y > best->transform().position().y - kLeaderMargin)
    return current;
  return best;
}

Sequence Loose::Watch() {
  CameraFollow* follow = world().FindObjectOfType<CameraFollow>();
  // A handle, since the followed bot may be destroyed between two frames; it then reads as null
  // and Leader chooses afresh.
  Handle<GameObject> followed;
  // Negative means that the wait on the winner has not begun.
  double winnerSince = -1;
  while (!stopWatching_) {
    GameObject* leader = Leader(followed.get());
    if (leader && leader != followed.get()) {
      followed = leader->handle();
      if (follow) follow->Follow(*leader, kCameraBlendSeconds);
    } else if (!leader && follow && follow->target) {
      // Forgetting the bot as well as the target lets the camera take it up again if it gets back
      // on its feet.
      follow->target = {};  // every bot left is falling: the camera holds where it is
      followed = {};
    }
    // The round is over when one bot or none is left; the last one standing is its winner.
    const BotsManager* roster = BotsManager::Instance.get();
    // With nobody left there is no winner to stay on, so the watch ends without the pause below.
    if (!roster || roster->BotsLeft() <= 0) break;
    if (roster->BotsLeft() <= 1) {
      // The moment is noted once, on the first frame with a single bot left. If that is at 40 s,
      // the loop ends on the first frame at or after 42 s, unless that bot goes first or the
      // player stops.
      if (winnerSince < 0) winnerSince = time().timeAsDouble();
      if (time().timeAsDouble() - winnerSince >= kWinnerSeconds) break;
    }
    co_await NextFrame();
  }
  watching_ = false;
  SetShown(stopWatchBtn, false);
  // One remaining bot is already the winner, so another watch needs at least two.
  SetPressable(watchBtn, BotsManager::Instance && BotsManager::Instance->BotsLeft() > 1);
  if (GameObject* p = panel.get()) p->SetActive(true);
}

}  // namespace crumble
