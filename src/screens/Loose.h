// Loose: the lose panel. On ON_DIED it waits 1 s (game time), then shows the panel and its tripling
// button, pays 50 and shows the money total. A watched tripling video (REWARD_TRIPLED_ON_LOOSE) adds
// 100 and hides the tripling button. Continue plays the click, asks for an interstitial ("loose")
// and reloads the game scene 1 s later; every further tap does the same again, the first reload wins.
// Sits on an object that stays enabled; the panel is a separate object, hidden until the death.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class AudioClip;
class Button;
class Text;

class Loose : public Component {
 public:
  static constexpr std::int32_t kPay = 50;
  static constexpr std::int32_t kTripledExtra = 100;  // on top of the base pay: 150 in all
  static constexpr int kGameScene = 1;
  static constexpr float kShowDelay = 1.0f;
  static constexpr float kReloadDelay = 1.0f;

  // ---- settings
  Handle<GameObject> panel;
  Handle<Button> continueBtn;
  std::shared_ptr<AudioClip> buttonSfx;
  Handle<Button> x3RewardBtn;
  Handle<Text> moneyTxt;

  void ShowPanelWithDelay();
  void ShowPanel();
  void OnClickRewardX3();
  void GiveTrippleReward();
  void UpdateMoney();
  void OnClickContinue();
  void Reload();

  void OnEnable() override;
  void OnDisable() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;
};

}  // namespace crumble
