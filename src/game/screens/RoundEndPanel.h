// RoundEndPanel: what the win panel (Win) and the lose panel (Loose) have in common, the tail of a
// round. It pays the round into the profile and shows what it paid ("+100") and the player's whole
// money total, refreshed on every UPDATE_MONEY too; its tripling button plays the click and asks for
// the panel's rewarded video, whose event (heard while enabled) pays the extra and hides the button;
// Continue plays the click, asks for an interstitial ("loose") and reloads the game scene 1 s (game
// time) later, and every further tap does the same again, the first reload winning. Confirm (Enter,
// a pad's A) presses Continue while the panel shows.
// Not here: when the panel shows and what else it pays or shows (Win, Loose); the panel's layout
// (content).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "game/core/EventKind.h"
#include "game/screens/PanelKeys.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class AudioClip;
class Button;
class Text;

class RoundEndPanel : public Component {
 public:
  static constexpr int kGameScene = 1;
  static constexpr float kReloadDelay = 1.0f;

  // ---- settings
  Handle<GameObject> panel;  // hidden until the round ends this way
  Handle<Button> continueBtn;
  std::shared_ptr<AudioClip> buttonSfx;  // played by every button of the panel
  Handle<Text> earnedTxt;                // optional: what this round paid, "+100"

  // The money label: the player's whole total.
  void UpdateMoney();
  // The watched video's reward: pays the extra once more on each event, and hides the button.
  void GiveTrippleReward();
  void OnClickContinue();
  void Reload();

  // The panel's entry in the game scene's key handling: confirm presses Continue while it shows.
  [[nodiscard]] PanelKeys::Screen Keys() const;

  void OnEnable() override;
  void OnDisable() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 protected:
  // `pay` when the panel shows, `tripledExtra` on top once the video heard as `tripled` has paid.
  RoundEndPanel(std::int32_t pay, std::int32_t tripledExtra, EventKind tripled) noexcept
      : pay_(pay), tripledExtra_(tripledExtra), tripled_(tripled) {}

  // The two settings each panel names its own way.
  [[nodiscard]] virtual Text* MoneyLabel() const = 0;
  [[nodiscard]] virtual Button* TriplingButton() const = 0;
  // Asks the ad manager for this panel's tripling video.
  virtual void ShowTriplingVideo() = 0;

  // The tripling button's press: the click, then the video.
  void OnClickTripling();
  void PlayClick();
  // Pays the round's base pay and shows it with the new total; false (and nothing paid) without a
  // GameManager.
  bool PayRound();
  void SetPanelShown(bool shown);
  static void SetShown(Button* button, bool shown);

 private:
  void ShowEarned();

  std::int32_t pay_;
  std::int32_t tripledExtra_;
  EventKind tripled_;
  std::int32_t earned_ = 0;
};

}  // namespace crumble
