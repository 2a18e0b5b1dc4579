#include "game/screens/Loose.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/arena/CameraFollow.h"
#include "game/arena/PlayerController.h"
#include "game/bots/BotsManager.h"
#include "game/core/EventManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {

// Shown all along so the panel keeps its layout; pressable while there is something to watch.
void SetPressable(const Handle<Button>& button, bool pressable) {
  if (Button* b = button.get()) b->interactable = pressable;
}

// A bot still in the round, not yet below the floor's death line.
bool Alive(const GameObject& bot) {
  if (bot.destroyPending() || !bot.activeInHierarchy()) return false;
  const PlayerController* c = bot.GetComponent<PlayerController>();
  return c && !c->isDied;
}

// An alive bot on its feet: one falling is not followed down into the water.
bool Standing(const GameObject& bot) {
  return Alive(bot) && !bot.GetComponent<PlayerController>()->isFalling;
}

}  // namespace

std::span<const NamedMethod> Loose::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&Loose::ShowPanel>("ShowPanel"),
                                             Callable<&RoundEndPanel::Reload>("Reload")};
  return kMethods;
}

void Loose::OnEnable() {
  RoundEndPanel::OnEnable();
  if (Button* b = watchBtn.get()) b->onClick.AddListener(*this, [this] { OnClickWatch(); });
  if (Button* b = stopWatchBtn.get()) b->onClick.AddListener(*this, [this] { OnClickStopWatch(); });
  EventManager::Subscribe(EventKind::ON_DIED, *this, &Loose::ShowPanelWithDelay);
}

void Loose::OnDisable() {
  EventManager::Unsubscribe(EventKind::ON_DIED, *this, &Loose::ShowPanelWithDelay);
  for (const Handle<Button>* button : {&watchBtn, &stopWatchBtn})
    if (Button* b = button->get()) b->onClick.RemoveListenersOf(*this);
  RoundEndPanel::OnDisable();
}

Text* Loose::MoneyLabel() const {
  return moneyTxt.get();
}

Button* Loose::TriplingButton() const {
  return x3RewardBtn.get();
}

void Loose::ShowTriplingVideo() {
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->ShowRewardedAdToTrippleLooseReward();
}

std::string Loose::PlaceText(int place, int field) {
  const int tens = place % 100;
  const char* suffix = "th";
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
    field_ = static_cast<int>(roster->botsSpawnPos.size()) + 1;
    place_ = std::clamp(roster->BotsLeft() + 1, 1, field_);
  }
  Invoke("ShowPanel", kShowDelay);
}

void Loose::ShowPanel() {
  SetPanelShown(true);
  SetShown(x3RewardBtn.get(), true);
  if (Text* label = placeTxt.get()) label->text = place_ > 0 ? PlaceText(place_, field_) : "";
  SetPressable(watchBtn, BotsManager::Instance && BotsManager::Instance->BotsLeft() > 0);
  SetShown(stopWatchBtn.get(), false);
  PayRound();
}

// ---- watching the survivors

void Loose::OnClickWatch() {
  if (Button* b = watchBtn.get(); watching_ || (b && !b->interactable)) return;
  PlayClick();
  watching_ = true;
  stopWatching_ = false;
  SetPanelShown(false);
  SetShown(stopWatchBtn.get(), true);
  StartSequence(Watch());
}

void Loose::OnClickStopWatch() {
  PlayClick();
  stopWatching_ = true;
}

GameObject* Loose::Leader(GameObject* current) const {
  std::vector<GameObject*> bots;
  world().FindGameObjectsWithTag("Bot", bots);
  GameObject* best = nullptr;
  for (GameObject* bot : bots)
    if (Standing(*bot) && (!best || bot->transform().position().y > best->transform().position().y))
      best = bot;
  if (best && current && current != best && Standing(*current) &&
      current->transform().position().y > best->transform().position().y - kLeaderMargin)
    return current;
  return best;
}

Sequence Loose::Watch() {
  CameraFollow* follow = world().FindObjectOfType<CameraFollow>();
  Handle<GameObject> followed;
  double winnerSince = -1;
  while (!stopWatching_) {
    GameObject* leader = Leader(followed.get());
    if (leader && leader != followed.get()) {
      followed = leader->handle();
      if (follow) follow->Follow(*leader, kCameraBlendSeconds);
    } else if (!leader && follow && follow->target) {
      follow->target = {};  // every bot left is falling: the camera holds where it is
      followed = {};
    }
    // The round is over when one bot or none is left; the last one standing is its winner.
    const BotsManager* roster = BotsManager::Instance.get();
    if (!roster || roster->BotsLeft() <= 0) break;
    if (roster->BotsLeft() <= 1) {
      if (winnerSince < 0) winnerSince = time().timeAsDouble();
      if (time().timeAsDouble() - winnerSince >= kWinnerSeconds) break;
    }
    co_await NextFrame();
  }
  watching_ = false;
  SetShown(stopWatchBtn.get(), false);
  SetPressable(watchBtn, BotsManager::Instance && BotsManager::Instance->BotsLeft() > 1);
  SetPanelShown(true);
}

}  // namespace crumble
