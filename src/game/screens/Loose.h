// Loose: the lose panel. On ON_DIED it notes how the player placed (one more than the bots still
// standing, out of the whole field), waits 1 s (game time), then shows the panel and its tripling
// button, pays 50 and shows the money total, what the round paid and the place ("7th of 21"). A
// watched tripling video (REWARD_TRIPLED_ON_LOOSE) adds 100 and hides the tripling button. The money
// label, the earned label, the tripling button's and Continue's presses are the end panels' own
// (RoundEndPanel).
//
// WATCH hides the panel and lets the player follow the survivors: the camera follows the leading bot
// (the one standing highest, kept while it holds its own; while every bot left is falling the camera
// holds still) until one bot or none is left, stays on
// the round's winner for a moment, then the panel comes back, paid once; stopWatchBtn brings it back
// early. WATCH can be pressed while a bot is standing, and shows greyed once the round is over.
// Sits on an object that stays enabled; the panel is a separate object, hidden until the death.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/screens/RoundEndPanel.h"

namespace crumble {

class Loose : public RoundEndPanel {
 public:
  static constexpr std::int32_t kPay = 50;
  static constexpr std::int32_t kTripledExtra = 100;  // on top of the base pay: 150 in all
  static constexpr float kShowDelay = 1.0f;
  static constexpr float kWinnerSeconds = 2.0f;  // on the last bot standing before the panel is back
  static constexpr float kLeaderMargin = 1.5f;   // world units: how much higher another bot must stand
  static constexpr float kCameraBlendSeconds = 0.6f;

  Loose() noexcept : RoundEndPanel(kPay, kTripledExtra, EventKind::REWARD_TRIPLED_ON_LOOSE) {}

  // ---- settings (panel, continueBtn, buttonSfx and earnedTxt: RoundEndPanel)
  Handle<Button> x3RewardBtn;
  Handle<Text> moneyTxt;
  Handle<Text> placeTxt;        // optional: "7th of 21"
  Handle<Button> watchBtn;      // optional
  Handle<Button> stopWatchBtn;  // optional, shown while watching

  void ShowPanelWithDelay();
  void ShowPanel();
  void OnClickRewardX3() { OnClickTripling(); }
  void OnClickWatch();
  void OnClickStopWatch();

  [[nodiscard]] bool watching() const noexcept { return watching_; }
  [[nodiscard]] int place() const noexcept { return place_; }
  // "1st of 21", "2nd of 21", "11th of 21", "23rd of 30": `place` counted from 1, out of `field`.
  [[nodiscard]] static std::string PlaceText(int place, int field);

  void OnEnable() override;
  void OnDisable() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 protected:
  [[nodiscard]] Text* MoneyLabel() const override;
  [[nodiscard]] Button* TriplingButton() const override;
  void ShowTriplingVideo() override;

 private:
  Sequence Watch();
  // The bot to follow: the current one while it stands within kLeaderMargin of the highest, else the
  // highest; null when no bot is on its feet (those falling are not followed into the water).
  [[nodiscard]] GameObject* Leader(GameObject* current) const;

  int place_ = 0;
  int field_ = 0;
  bool watching_ = false;
  bool stopWatching_ = false;
};

}  // namespace crumble
