// Menu: the main menu shown at each load of the game scene, before a round: start, the sound and
// name-label switches with their icons, the player's name field, the money total, the shop and
// daily-reward buttons with their badges, and an optional money button.
//
// It keeps no state: what it shows comes from GameManager (and the daily-reward availability), and
// every change goes through GameManager. Refreshes, in seconds of game time after the menu is
// enabled: 0.1 money, sound icon, name hint; 0.5 (after it first becomes active) the player's label,
// names icon and labels, skins badge (shown from 500 money), daily-reward badge.
// The name field is one InputField: playerNameText reads its text, playerPlaceholderText sets its hint
// (both may name the same component). OnEndEditName is bound to its end of editing by the content.
// The daily-reward badge asks DailyRewards::instance; with no calendar in the scene it stays hidden.
// Not here: hiding the menu when the countdown starts (UIManager), the shop and calendar themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"

namespace crumble {

class AudioClip;
class Button;
class InputField;
class Text;

class Menu : public Component {
 public:
  static constexpr std::int32_t kNewSkinMoney = 500;  // the price of a random skin in the shop
  static constexpr std::int32_t kHackMoney = 500;

  // ---- settings
  Handle<GameObject> panel;
  Handle<Button> startButton;
  Handle<Text> moneyText;
  Handle<Button> toggleSoundButton;  // its own Image shows the state
  SpriteRef soundOnSpr;
  SpriteRef soundOffSpr;
  Handle<InputField> playerNameText;         // the text typed
  Handle<InputField> playerPlaceholderText;  // the hint, showing the current name
  std::shared_ptr<AudioClip> buttonSfx;
  Handle<Button> skinsButton;
  Handle<Button> hackMoneyButton;  // optional
  Handle<Button> namesButton;      // its own Image shows the state
  SpriteRef showNamesSpr;
  SpriteRef hideNamesSpr;
  Handle<GameObject> newSkinBadge;
  Handle<GameObject> dailyRewardWarningBadge;
  Handle<Button> dailyRewardButton;

  // ---- refreshers
  void UpdateMoney();
  void UpdateSoundSprite();
  void UpdatePlayerName();
  void UpdateNewSkinBadge();
  void UpdateDailyRewardWarningBadge();
  void ShowPlayerName();
  // Sets the names icon, then shows every present label's text when names are on, hides it when off.
  void UpdateNamesSprite();

  // ---- handlers
  void GameStart();
  void ToggleSound();
  void ToggleNames();
  void OnEndEditName();
  void OnClickSkins();
  void OpenDailyReward();
  void HackMoney();

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 private:
  void PlayClick();
};

}  // namespace crumble
