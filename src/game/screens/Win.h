// Win: the win panel. On ON_WIN it shows the panel, fires the crown's "isWin" trigger, pays 100,
// shows the money total and only then adds a trophy point, so a trophy display on the panel (Rank)
// sees the rank without this win. A watched tripling video (REWARD_TRIPLED) adds 200 and hides the
// tripling button; the button's visibility is otherwise as the scene has it. The money label, the
// earned label, the tripling button's and Continue's presses are the end panels' own
// (RoundEndPanel).
// Sits on an object that stays enabled; the panel is a separate object, hidden until the win.
#pragma once

#include <cstdint>

#include "game/screens/RoundEndPanel.h"

namespace crumble {

class Animator;

class Win : public RoundEndPanel {
 public:
  static constexpr std::int32_t kPay = 100;
  static constexpr std::int32_t kTripledExtra = 200;  // on top of the base pay: 300 in all

  Win() noexcept : RoundEndPanel(kPay, kTripledExtra, EventKind::REWARD_TRIPLED) {}

  // ---- settings (panel, continueBtn, buttonSfx and earnedTxt: RoundEndPanel)
  Handle<Text> moneyText;
  Handle<Animator> crownAnim;  // optional
  Handle<Button> x3RewardButton;

  void ShowPanel();
  void X3Reward() { OnClickTripling(); }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  [[nodiscard]] Text* MoneyLabel() const override;
  [[nodiscard]] Button* TriplingButton() const override;
  void ShowTriplingVideo() override;
};

}  // namespace crumble
