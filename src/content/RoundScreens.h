// RoundScreens: the round's screens as scene objects: one canvas laid out for a 9:16 portrait
// screen (1080 × 1920 reference pixels) holding the menu, the countdown, the in-round layer with the
// bots-left label, the joystick, and the win and lose panels with the trophy display, with their
// components (UIManager, Menu, Win, Loose, Rank) wired to them.
//
// UI objects are named after the fields that hold them; a parent's name tells two alike apart:
//   menuPanel/panel: startButton, arenaButton (AddArenaSwitch), moneyText, toggleSoundButton,
//                    namesButton, playerNameText,
//                    skinsButton/newSkinBadge, dailyRewardButton/dailyRewardWarningBadge
//                    (the title and playerNameText in heading, startButton and arenaButton in
//                    startRow: bands that keep their 9:16 share of the height, RectTransform.h;
//                    startRow also its share of the width)
//   countDawnPanel/popUps: countdown0, countdown1, countdown2     goBand/go     gamePanel: botsCountText
//   joystick    debugTxt
//   Win/panel: moneyText, x3RewardButton, continueBtn, crownAnim, Rank (startTrophy, endTrophy,
//              firstTrophyLevelTxt, secondTrophyLevelTxt, dotsImages0..6, barSlider)
//   Loose/panel: moneyTxt, x3RewardBtn, continueBtn
// Sprites are names the desktop renderer draws ("ui/..."); see kSprite* below.
// Not here: the bot roster (RoundContent.h), the arena, the shop and calendar screens.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"

namespace crumble {
class AudioClip;
class Button;
class Menu;
class Text;
class UIManager;
class World;
}  // namespace crumble

namespace crumble::content {

struct ScreenSounds {
  std::shared_ptr<AudioClip> button;     // every click of the menu and the panels
  std::shared_ptr<AudioClip> countdown;  // once, at the first countdown pop-up
};

struct ScreenSettings {
  ScreenSounds sounds;
  Handle<GameObject> startHexa;  // the arena object hidden when play begins; may be none
  int canvasSortOrder = 0;
  bool showDebug = false;  // debugTxt (the bots' profile name) shows only for developers
};

struct RoundScreens {
  GameObject* canvas = nullptr;  // the menu and the round's layers
  GameObject* panels = nullptr;  // the win and lose panels, on a canvas of their own
  UIManager* hud = nullptr;
  Menu* menu = nullptr;
  Text* debugTxt = nullptr;  // for the bot roster's debug label
};

// Builds the whole screen tree as root objects of the current scene. Call it while the scene is
// being built (inside its construction scope) so that every field is set before any Awake.
RoundScreens AddRoundScreens(World& world, const ScreenSettings& settings);

// The arena switch, a small button beside the start button (menuPanel/panel/arenaButton) labelled with
// the arena the floor shows. A press stores the other arena as the choice (ArenaChoice.h) and loads
// the game scene again so its floor shows. When `changeable` is false (the arena was fixed on the
// command line) the button shows the arena but cannot be pressed. Call while the scene is built.
Button& AddArenaSwitch(World& world, const RoundScreens& screens, const std::string& arenaName,
                       bool changeable);

}  // namespace crumble::content
