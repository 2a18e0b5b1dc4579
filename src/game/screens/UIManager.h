// UIManager: the round HUD. Switches the screen layers of the game scene as a round goes from the
// menu through the countdown into play and to its end, plays the countdown (three pop-ups, then
// "go", one countdown sound) and keeps the bots-left label.
//
// Units: seconds of game time. Timeline, from COUNTDOWN_STARTED (t = 0):
//   0    menu hidden, countdown layer and joystick shown
//   0.1  label refreshed, sound, countdown[0] grows to scale 2 over 1 s
//   1.1, 2.1  the next pop-up replaces the last one and grows
//   3.1  "go" replaces countdown[2]; GAME_STARTED (at 4.0, from GameManager) shows the in-round layer
//   4.1  "go" hidden
// It owns no game state: it reacts to the bus and reads BotsManager::BotsLeft.
// Expected scene state: countDawnPanel, gamePanel, joystick, countdown[1..2] and go hidden;
// countdown[0] shown inside the countdown layer; menuPanel and startHexa shown.
// Not here: the menu's buttons (Menu), the end panels (Win, Loose).
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class AudioClip;
class Text;

class UIManager : public Component {
 public:
  // Set at every enable, never cleared.
  static inline WorldInstance<UIManager> instance;

  // ---- settings
  Handle<GameObject> menuPanel;
  Handle<GameObject> countDawnPanel;
  Handle<GameObject> gamePanel;
  std::vector<Handle<GameObject>> countdown;  // at least 3, in the order they appear
  Handle<GameObject> go;
  Handle<GameObject> startHexa;
  Handle<GameObject> joystick;
  std::shared_ptr<AudioClip> countDownSfx;
  Handle<Text> botsCountText;

  // ---- handlers
  void OnCountdawnStarted();
  void OnGameStarted();
  void OnDeath();
  // Heard on ON_BOT_SPAWNED and ON_BOT_DIED: the label shows BotsManager::BotsLeft as a plain number.
  void UpdateBotsCount();
  void HideJoystick();

  void OnEnable() override;
  void OnDisable() override;

 private:
  Sequence Countdown();
  [[nodiscard]] Handle<GameObject> PopUp(std::size_t i) const;  // null past the end of countdown
  void Grow(const Handle<GameObject>& popUp);
};

}  // namespace crumble
