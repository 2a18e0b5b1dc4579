// Win: the win panel. On ON_WIN it shows the panel, fires the crown's "isWin" trigger, pays 100,
// shows the money total and only then adds a trophy point, so a trophy display on the panel (Rank)
// sees the rank without this win. A watched tripling video (REWARD_TRIPLED) adds 200 and hides the
// tripling button. Continue plays the click, asks for an interstitial ("loose") and reloads the game
// scene 1 s (game time) later; every further tap does the same again, and the first reload wins.
// The money label shows the player's whole total, refreshed on every UPDATE_MONEY too; the earned
// label what this round paid ("+100", "+300" once tripled).
// Sits on an object that stays enabled; the panel is a separate object, hidden until the win.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class Animator;
class AudioClip;
class Button;
class Text;

class Win : public Component {
 public:
  static constexpr std::int32_t kPay = 100;
  static constexpr std::int32_t kTripledExtra = 200;  // on top of the base pay: 300 in all
  static constexpr int kGameScene = 1;
  static constexpr float kReloadDelay = 1.0f;

  // ---- settings
  Handle<GameObject> panel;
  Handle<Text> moneyText;
  Handle<Button> continueBtn;
  std::shared_ptr<AudioClip> buttonSfx;
  Handle<Animator> crownAnim;  // optional
  Handle<Button> x3RewardButton;
  Handle<Text> earnedTxt;  // optional

  void ShowPanel();
  void X3Reward();
  void GiveTrippleReward();
  void UpdateMoney();
  void OnClickContinue();
  void Reload();

  void OnEnable() override;
  void OnDisable() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 private:
  void ShowEarned();

  std::int32_t earned_ = 0;
};

}  // namespace crumble
