/*
 * Switches the HUD's layers in response to round events. COUNTDOWN_STARTED starts a sequence that
 * runs on its own waits, while the start of play, death and a win act directly on the layers, so
 * the two can overlap. Showing and growing go through helpers that skip unset handles, and the bot
 * count is read from BotsManager at each refresh, not counted here.
 */
#include "game/screens/UIManager.h"

#include <string>

#include "game/bots/BotsManager.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "platform/engine/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {

void SetShown(const Handle<GameObject>& object, bool shown) {
  if (GameObject* o = object.get()) o->SetActive(shown);
}

constexpr float kPopUpScale = 2.0f;
constexpr float kPopUpSeconds = 1.0f;

}  // namespace

void UIManager::OnEnable() {
  instance = HandleOf(this);
  // The roster subscribed before the HUD in the scene, so on ON_BOT_DIED the label reads the count
  // after this death.
  EventManager::Subscribe(EventKind::COUNTDOWN_STARTED, *this, &UIManager::OnCountdawnStarted);
  EventManager::Subscribe(EventKind::GAME_STARTED, *this, &UIManager::OnGameStarted);
  EventManager::Subscribe(EventKind::ON_DIED, *this, &UIManager::OnDeath);
  EventManager::Subscribe(EventKind::ON_BOT_SPAWNED, *this, &UIManager::UpdateBotsCount);
  EventManager::Subscribe(EventKind::ON_BOT_DIED, *this, &UIManager::UpdateBotsCount);
  EventManager::Subscribe(EventKind::ON_WIN, *this, &UIManager::HideJoystick);
}

// Each Subscribe in OnEnable has its match here, with the same event and handler; one added there
// needs its pair here.
void UIManager::OnDisable() {
  EventManager::Unsubscribe(EventKind::COUNTDOWN_STARTED, *this, &UIManager::OnCountdawnStarted);
  EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &UIManager::OnGameStarted);
  EventManager::Unsubscribe(EventKind::ON_DIED, *this, &UIManager::OnDeath);
  EventManager::Unsubscribe(EventKind::ON_BOT_SPAWNED, *this, &UIManager::UpdateBotsCount);
  EventManager::Unsubscribe(EventKind::ON_BOT_DIED, *this, &UIManager::UpdateBotsCount);
  EventManager::Unsubscribe(EventKind::ON_WIN, *this, &UIManager::HideJoystick);
}

// SetShown and Grow skip the null, so a short list keeps the countdown's timing and shows nothing
// for that step.
Handle<GameObject> UIManager::PopUp(std::size_t i) const {
  return i < countdown.size() ? countdown[i] : nullptr;
}

void UIManager::Grow(const Handle<GameObject>& popUp) {
  if (GameObject* o = popUp.get()) Tweens::Of(world()).Scale(o->transform(), kPopUpScale, kPopUpSeconds);
}

void UIManager::OnCountdawnStarted() {
  StartSequence(Countdown());
}

Sequence UIManager::Countdown() {
  SetShown(menuPanel, false);
  SetShown(countDawnPanel, true);
  SetShown(joystick, true);
  co_await Wait(0.1);

  UpdateBotsCount();
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(countDownSfx, 1.0f);
  // Each pop-up grows from the scale the scene gave it; none is reset, each is shown once per load.
  Grow(PopUp(0));
  co_await Wait(kPopUpSeconds);
  // Starts at 1 because pop-up 0 has had its turn, which also keeps i - 1 valid. After the 0.1 s
  // lead-in, i = 1 runs at 1.1 s and i = 2 at 2.1 s.
  for (std::size_t i = 1; i < 3; ++i) {
    SetShown(PopUp(i - 1), false);
    SetShown(PopUp(i), true);
    Grow(PopUp(i));
    co_await Wait(kPopUpSeconds);
  }
  SetShown(PopUp(2), false);
  SetShown(go, true);
  Grow(go);
  co_await Wait(kPopUpSeconds);
  SetShown(go, false);
}

void UIManager::OnGameStarted() {
  // Countdown can still be in its last wait here; its final step only hides `go`, so it undoes
  // nothing set below.
  SetShown(countDawnPanel, false);
  SetShown(gamePanel, true);
  UpdateBotsCount();
  SetShown(startHexa, false);
}

void UIManager::OnDeath() {
  SetShown(gamePanel, false);
  SetShown(joystick, false);
}

void UIManager::UpdateBotsCount() {
  Text* label = botsCountText.get();
  BotsManager* roster = BotsManager::Instance.get();
  // Without a label or a roster the text keeps its last value.
  if (!label || !roster) return;
  label->text = std::to_string(roster->BotsLeft());
}

void UIManager::HideJoystick() {
  SetShown(joystick, false);
}

}  // namespace crumble
