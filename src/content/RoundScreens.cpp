#include "content/RoundScreens.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "content/ArenaChoice.h"
#include "content/GameSetup.h"
#include "content/UiBuilders.h"
#include "content/WiggleWhileShown.h"
#include "game/arena/Crown.h"
#include "game/core/GameManager.h"
#include "game/screens/Loose.h"
#include "game/screens/Menu.h"
#include "game/screens/Rank.h"
#include "game/screens/UIManager.h"
#include "game/screens/Win.h"
#include "platform/engine/Animator.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"

// Index
//   [layout]   the end panels' tripling button and the badge (the builders: UiBuilders.h)
//   [menu]     the main menu
//   [hud]      countdown, in-round layer, joystick
//   [panels]   win panel with the trophy display, lose panel
//   [entry]    AddRoundScreens

namespace crumble::content {
namespace {

// ============================================================================ [layout]

constexpr Vec2 kIcon{150.0f, 150.0f};  // the menu's round switches

// The tripling button of the end panels: it plays a video, so it carries the video mark left of its
// caption, which says what the video adds to the round's pay ("+200"), not a multiplier that reads
// as the total.
Button& TriplingButton(World& w, const char* name, GameObject& parent, Vec2 anchor, Vec2 position,
                       std::int32_t adds) {
  // Appended rather than "+" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
  // temporary string.
  Button& b = MakeButton(w, name, parent, anchor, position, {560.0f, 150.0f}, kOrange,
                         std::string("+").append(std::to_string(adds)), 72.0f);
  // The caption moves right to make room for the mark.
  GameObject& caption = b.gameObject().transform().GetChild(0).gameObject();
  caption.GetComponent<RectTransform>()->anchoredPosition = {40.0f, 0.0f};
  GameObject& mark = Box(w, "videoMark", b.gameObject(), {0.0f, 0.5f}, {70.0f, 4.0f}, {76.0f, 76.0f});
  Image& icon = Fill(mark, kWhite, "ui/video");
  icon.preserveAspect = true;
  icon.raycastTarget = false;
  AddButtonWiggle(b);  // a video on offer: the button draws the eye while its panel is up
  return b;
}

// A band as large as the reference screen, hung from the top (`edge` 1) or stood on the bottom
// (`edge` 0) of its parent, for what frames the player's character: on a screen wider than 9:16 it
// shrinks towards that edge to the share of the height it has on a 9:16 one, as the 3D view does
// (its field of view is vertical), so the character and its label stay clear on any screen.
GameObject& HeightBand(World& w, const char* name, GameObject& parent, float edge) {
  GameObject& band = Box(w, name, parent, {0.5f, edge}, {0.0f, 0.0f}, {1080.0f, 1920.0f});
  auto* rect = band.GetComponent<RectTransform>();
  rect->pivot = {0.5f, edge};
  rect->keepHeightShare = true;
  return band;
}

// A small round marker in the top-right corner of its parent.
GameObject& Badge(World& w, const char* name, GameObject& parent) {
  GameObject& o = Box(w, name, parent, {1.0f, 1.0f}, {-10.0f, -10.0f}, {56.0f, 56.0f});
  Fill(o, kRed, "ui/badge");
  GameObject& mark = Layer(w, "label", o);
  Label(mark, "!", 40.0f);
  o.SetActive(false);
  return o;
}

// ============================================================================ [menu]

void BuildMenu(World& w, GameObject& canvas, const ScreenSettings& settings, RoundScreens& out,
               UIManager& hud) {
  GameObject& menuPanel = Layer(w, "menuPanel", canvas);
  hud.menuPanel = menuPanel.handle();
  GameObject& holder = Layer(w, "Menu", menuPanel);
  Menu& menu = holder.AddComponent<Menu>();
  out.menu = &menu;
  GameObject& panel = Layer(w, "panel", holder);
  menu.panel = panel.handle();

  // Money in the top-right corner.
  GameObject& money = Box(w, "moneyBox", panel, {1.0f, 1.0f}, {-230.0f, -110.0f}, {380.0f, 110.0f});
  Fill(money, kShade, "ui/pill");
  GameObject& coin = Box(w, "coin", money, {0.0f, 0.5f}, {55.0f, 0.0f}, {80.0f, 80.0f});
  Fill(coin, kWhite, "ui/coin");
  GameObject& moneyText = Box(w, "moneyText", money, {0.5f, 0.5f}, {40.0f, 0.0f}, {260.0f, 100.0f});
  menu.moneyText = HandleOf(Label(moneyText, "0", 64.0f));

  // Switches in the top-left corner.
  menu.soundOnSpr = Sprite("ui/sound_on");
  menu.soundOffSpr = Sprite("ui/sound_off");
  menu.showNamesSpr = Sprite("ui/names_on");
  menu.hideNamesSpr = Sprite("ui/names_off");
  menu.toggleSoundButton = HandleOf(IconButton(w, "toggleSoundButton", panel, {0.0f, 1.0f}, {110.0f, -110.0f},
                                               kIcon, kBlue, "ui/sound_on"));
  menu.namesButton = HandleOf(
      IconButton(w, "namesButton", panel, {0.0f, 1.0f}, {290.0f, -110.0f}, kIcon, kBlue, "ui/names_on"));

  // The title and under it the name field, above the player's label: the label stands a third of the
  // height from the top, and the field ends at 0.29 of it.
  GameObject& heading = HeightBand(w, "heading", panel, 1.0f);
  GameObject& title = Box(w, "title", heading, {0.5f, 5.0f / 6.0f}, {0.0f, 0.0f}, {1000.0f, 220.0f});
  Label(title, "CRUMBLE", 180.0f, {1.0f, 0.85f, 0.25f, 1.0f});
  GameObject& nameField =
      Box(w, "playerNameText", heading, {0.5f, 1.0f - 0.2262f}, {0.0f, -65.7f}, {640.0f, 120.0f});
  Fill(nameField, kCard, "ui/field");
  InputField& field = nameField.AddComponent<InputField>();
  field.characterLimit = GameManager::kNameCodePoints;
  field.fontSize = 60.0f;
  menu.playerNameText = HandleOf(field);
  menu.playerPlaceholderText = HandleOf(field);
  field.onEndEdit.AddListener(menu, [&menu](const std::string&) { menu.OnEndEditName(); });

  // Shop and calendar on the sides, start at the bottom.
  Button& skins = MakeButton(w, "skinsButton", panel, {0.0f, 0.0f}, {200.0f, 620.0f}, {260.0f, 220.0f},
                             kPurple, "SKINS", 52.0f);
  menu.skinsButton = HandleOf(skins);
  menu.newSkinBadge = Badge(w, "newSkinBadge", skins.gameObject()).handle();
  Button& daily = MakeButton(w, "dailyRewardButton", panel, {1.0f, 0.0f}, {-200.0f, 620.0f}, {260.0f, 220.0f},
                             kOrange, "DAILY", 52.0f);
  menu.dailyRewardButton = HandleOf(daily);
  menu.dailyRewardWarningBadge = Badge(w, "dailyRewardWarningBadge", daily.gameObject()).handle();
  // Start under the character's feet; the arena switch joins it (AddArenaSwitch). The row is as wide
  // as the reference screen, so on a phone narrower than 9:16 it shrinks to the screen's width and
  // keeps the switch whole beside the start button.
  GameObject& startRow = HeightBand(w, "startRow", panel, 0.0f);
  startRow.GetComponent<RectTransform>()->keepWidthShare = true;
  menu.startButton = HandleOf(MakeButton(w, "startButton", startRow, {0.5f, 0.0f}, {0.0f, 300.0f},
                                         {620.0f, 200.0f}, kGreen, "PLAY", 96.0f));
  menu.buttonSfx = settings.sounds.button;
}

// ============================================================================ [hud]

void BuildHud(World& w, GameObject& canvas, const ScreenSettings& settings, RoundScreens& out,
              UIManager& hud) {
  GameObject& countDawnPanel = Layer(w, "countDawnPanel", canvas);
  hud.countDawnPanel = countDawnPanel.handle();
  // The pop-ups grow to twice their size, so they stand high: grown, they still end above the player's
  // label, a third of the height from the top where the intro's camera starts (it comes down towards
  // the middle as the view widens). Their boxes are a line of their text tall, so a box is what the
  // digit covers.
  constexpr Vec2 kPopUpAt{0.5f, 1.0f - 0.205f};
  GameObject& popUps = HeightBand(w, "popUps", countDawnPanel, 1.0f);
  const char* popUpNames[] = {"countdown0", "countdown1", "countdown2"};
  const char* popUpTexts[] = {"3", "2", "1"};
  for (int i = 0; i < 3; ++i) {
    GameObject& popUp = Box(w, popUpNames[i], popUps, kPopUpAt, {0.0f, 0.0f}, {300.0f, 210.0f});
    Label(popUp, popUpTexts[i], 200.0f);
    hud.countdown.push_back(popUp.handle());
    if (i > 0) popUp.SetActive(false);  // the first one is shown by its layer
  }
  // Beside the countdown layer, not in it: play hides the layer while "go" is still up for 0.1 s.
  GameObject& goBand = HeightBand(w, "goBand", canvas, 1.0f);
  GameObject& go = Box(w, "go", goBand, kPopUpAt, {0.0f, 0.0f}, {500.0f, 210.0f});
  Label(go, "GO!", 200.0f, {1.0f, 0.85f, 0.25f, 1.0f});
  go.SetActive(false);
  hud.go = go.handle();
  countDawnPanel.SetActive(false);

  GameObject& gamePanel = Layer(w, "gamePanel", canvas);
  GameObject& counter = Box(w, "botsCounter", gamePanel, {0.5f, 1.0f}, {0.0f, -130.0f}, {420.0f, 130.0f});
  Fill(counter, {kShade.x, kShade.y, kShade.z, 0.85f}, "ui/pill");  // the world does not show through
  GameObject& skull = Box(w, "skull", counter, {0.0f, 0.5f}, {70.0f, 0.0f}, {90.0f, 90.0f});
  Fill(skull, kWhite, "ui/bot");
  GameObject& count = Box(w, "botsCountText", counter, {0.5f, 0.5f}, {40.0f, 0.0f}, {260.0f, 120.0f});
  hud.botsCountText = HandleOf(Label(count, "0", 84.0f));
  gamePanel.SetActive(false);
  hud.gamePanel = gamePanel.handle();

  GameObject& joystick = CreateUiObject(w, "joystick", &canvas.transform());
  auto* rect = joystick.GetComponent<RectTransform>();
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 0.7f};  // the lower part of the screen takes the finger
  rect->sizeDelta = {0.0f, 0.0f};
  joystick.AddComponent<FloatingJoystick>().radius = 150.0f;
  joystick.SetActive(false);
  hud.joystick = joystick.handle();

  GameObject& debug = Box(w, "debugTxt", canvas, {0.0f, 0.0f}, {130.0f, 40.0f}, {240.0f, 60.0f});
  Text& debugText = Label(debug, "", 30.0f, {1.0f, 1.0f, 1.0f, 0.6f}, false);
  out.debugTxt = &debugText;
  debug.SetActive(settings.showDebug);  // the roster still writes it, for the log and the tests

  hud.countDownSfx = settings.sounds.countdown;
  hud.startHexa = settings.startHexa;
}

// ============================================================================ [panels]

// The money pill: the player's whole total, with the coin.
Text& MoneyPill(World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 position) {
  GameObject& box = Box(w, "moneyBox", parent, anchor, position, {460.0f, 120.0f});
  Fill(box, kShade, "ui/pill");
  GameObject& coin = Box(w, "coin", box, {0.0f, 0.5f}, {60.0f, 0.0f}, {84.0f, 84.0f});
  Fill(coin, kWhite, "ui/coin");
  GameObject& text = Box(w, name, box, {0.5f, 0.5f}, {40.0f, 0.0f}, {320.0f, 110.0f});
  return Label(text, "0", 70.0f);
}

// What this round paid, over the total: "+100", green.
Text& EarnedLine(World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 position) {
  GameObject& box = Box(w, name, parent, anchor, position, {820.0f, 100.0f});
  return Label(box, "+0", 80.0f, kGreen);
}

void BuildTrophyDisplay(World& w, GameObject& parent, Vec2 anchor, Vec2 position) {
  GameObject& holder = Box(w, "Rank", parent, anchor, position, {860.0f, 360.0f});
  Rank& rank = holder.AddComponent<Rank>();
  GameObject& start = Box(w, "startTrophy", holder, {0.0f, 0.5f}, {90.0f, 40.0f}, {160.0f, 160.0f});
  rank.startTrophy = HandleOf(Fill(start, kWhite, "ui/trophy_bronze"));
  GameObject& end = Box(w, "endTrophy", holder, {1.0f, 0.5f}, {-90.0f, 40.0f}, {160.0f, 160.0f});
  rank.endTrophy = HandleOf(Fill(end, kWhite, "ui/trophy_silver"));
  GameObject& first = Box(w, "firstTrophyLevelTxt", holder, {0.0f, 0.5f}, {90.0f, -90.0f}, {160.0f, 80.0f});
  rank.firstTrophyLevelTxt = HandleOf(Label(first, "1", 60.0f, kInk, false));
  GameObject& second =
      Box(w, "secondTrophyLevelTxt", holder, {1.0f, 0.5f}, {-90.0f, -90.0f}, {160.0f, 80.0f});
  rank.secondTrophyLevelTxt = HandleOf(Label(second, "2", 60.0f, kInk, false));
  rank.silverTrophySpr = Sprite("ui/trophy_silver");
  rank.goldTrophySpr = Sprite("ui/trophy_gold");
  rank.platinumTrophySpr = Sprite("ui/trophy_platinum");
  rank.diamondTrophySpr = Sprite("ui/trophy_diamond");
  rank.greenDot = Sprite("ui/dot_green");

  GameObject& track = Box(w, "barTrack", holder, {0.5f, 0.5f}, {0.0f, -90.0f}, {480.0f, 40.0f});
  Fill(track, {0.85f, 0.85f, 0.9f, 1.0f}, "ui/pill");
  GameObject& bar = Box(w, "barSlider", track, {0.5f, 0.5f}, {0.0f, 0.0f}, {480.0f, 40.0f});
  Image& fill = Fill(bar, kGreen, "ui/pill");
  fill.fillMethod = FillMethod::Horizontal;
  fill.fillAmount = 0.0f;
  rank.barSlider = HandleOf(fill);
  constexpr int kDots = 7;
  for (int d = 0; d < kDots; ++d) {
    const std::string name = "dotsImages" + std::to_string(d);
    GameObject& dot = Box(w, name.c_str(), holder, {0.5f, 0.5f}, {(d - 3) * 70.0f, 40.0f}, {56.0f, 56.0f});
    rank.dotsImages.push_back(HandleOf(Fill(dot, kWhite, "ui/dot_empty")));
    rank.sliderFillValues.push_back(static_cast<float>(d) / kDots);
  }
}

// The win panel leaves the middle of the screen to the dancing character: a card at the top with
// the title, the crown and the trophy display, a card at the bottom with the pay and the buttons,
// each held to its edge, and no shade over the scene.
void BuildWin(World& w, GameObject& canvas, const ScreenSettings& settings) {
  GameObject& holder = Layer(w, "Win", canvas);
  Win& win = holder.AddComponent<Win>();
  GameObject& panel = Layer(w, "panel", holder);
  win.panel = panel.handle();

  // From just under the screen's top edge, over the bots-left label that stays up after a win.
  GameObject& top = Box(w, "topCard", panel, {0.5f, 1.0f}, {0.0f, -330.0f}, {920.0f, 620.0f});
  Fill(top, kCard, "ui/card");
  GameObject& heading = Box(w, "title", top, {0.5f, 1.0f}, {0.0f, -215.0f}, {900.0f, 160.0f});
  Label(heading, "YOU WIN!", 120.0f, {1.0f, 0.85f, 0.25f, 1.0f});
  GameObject& crown = Box(w, "crownAnim", top, {0.5f, 1.0f}, {0.0f, -80.0f}, {170.0f, 120.0f});
  Fill(crown, kWhite, "ui/crown");
  win.crownAnim = HandleOf(crown.AddComponent<Animator>());
  crown.AddComponent<Crown>();  // pops up with a half turn when the panel fires "isWin"
  BuildTrophyDisplay(w, top, {0.5f, 0.0f}, {0.0f, 190.0f});

  GameObject& bottom = Box(w, "bottomCard", panel, {0.5f, 0.0f}, {0.0f, 400.0f}, {920.0f, 700.0f});
  Fill(bottom, kCard, "ui/card");
  win.earnedTxt = HandleOf(EarnedLine(w, bottom, "earnedTxt", {0.5f, 1.0f}, {0.0f, -70.0f}));
  win.moneyText = HandleOf(MoneyPill(w, bottom, "moneyText", {0.5f, 1.0f}, {0.0f, -190.0f}));
  win.x3RewardButton =
      HandleOf(TriplingButton(w, "x3RewardButton", bottom, {0.5f, 0.0f}, {0.0f, 280.0f}, Win::kTripledExtra));
  win.continueBtn = HandleOf(MakeButton(w, "continueBtn", bottom, {0.5f, 0.0f}, {0.0f, 90.0f},
                                        {560.0f, 140.0f}, kGreen, "CONTINUE", 64.0f));
  win.buttonSfx = settings.sounds.button;
  panel.SetActive(false);
}

// The lose panel: the place the player made, the pay, the tripling video, and WATCH beside CONTINUE
// to follow the survivors (with BACK on screen meanwhile).
void BuildLoose(World& w, GameObject& canvas, const ScreenSettings& settings) {
  GameObject& holder = Layer(w, "Loose", canvas);
  Loose& loose = holder.AddComponent<Loose>();
  GameObject& panel = Layer(w, "panel", holder);
  Fill(panel, kShade, "");
  loose.panel = panel.handle();
  GameObject& card = Box(w, "card", panel, {0.5f, 0.5f}, {0.0f, 60.0f}, {920.0f, 1240.0f});
  Fill(card, kCard, "ui/card");
  GameObject& heading = Box(w, "title", panel, {0.5f, 0.5f}, {0.0f, 560.0f}, {900.0f, 200.0f});
  Label(heading, "YOU LOSE", 140.0f, {1.0f, 0.45f, 0.45f, 1.0f});
  GameObject& place = Box(w, "placeTxt", panel, {0.5f, 0.5f}, {0.0f, 420.0f}, {820.0f, 110.0f});
  loose.placeTxt = HandleOf(Label(place, "", 90.0f, kInk, false));
  GameObject& face = Box(w, "face", panel, {0.5f, 0.5f}, {0.0f, 220.0f}, {260.0f, 260.0f});
  Fill(face, kWhite, "ui/splash");
  loose.earnedTxt = HandleOf(EarnedLine(w, panel, "earnedTxt", {0.5f, 0.5f}, {0.0f, 20.0f}));
  loose.moneyTxt = HandleOf(MoneyPill(w, panel, "moneyTxt", {0.5f, 0.5f}, {0.0f, -110.0f}));
  loose.x3RewardBtn =
      HandleOf(TriplingButton(w, "x3RewardBtn", panel, {0.5f, 0.5f}, {0.0f, -290.0f}, Loose::kTripledExtra));
  loose.watchBtn = HandleOf(MakeButton(w, "watchBtn", panel, {0.5f, 0.5f}, {-215.0f, -470.0f},
                                       {400.0f, 140.0f}, kBlue, "WATCH", 60.0f));
  loose.continueBtn = HandleOf(MakeButton(w, "continueBtn", panel, {0.5f, 0.5f}, {215.0f, -470.0f},
                                          {400.0f, 140.0f}, kGreen, "CONTINUE", 60.0f));
  loose.buttonSfx = settings.sounds.button;
  panel.SetActive(false);
  Button& stop = MakeButton(w, "stopWatchBtn", holder, {0.5f, 0.0f}, {0.0f, 170.0f}, {420.0f, 130.0f}, kShade,
                            "BACK", 60.0f);
  stop.gameObject().SetActive(false);
  loose.stopWatchBtn = HandleOf(stop);
}

}  // namespace

// ============================================================================ [entry]

// The end panels' cards with the title and the crown above them, and their margins.
constexpr Vec2 kEndPanelArea{1080.0f, 1480.0f};

RoundScreens AddRoundScreens(World& world, const ScreenSettings& settings) {
  World::ConstructionScope scope(world);
  RoundScreens out;
  GameObject& canvas = world.CreateObject("RoundCanvas");
  Canvas& c = canvas.AddComponent<Canvas>();
  c.sortOrder = settings.canvasSortOrder;
  out.canvas = &canvas;

  GameObject& hudObject = world.CreateObject("UIManager", &canvas.transform());
  UIManager& hud = hudObject.AddComponent<UIManager>();
  out.hud = &hud;

  // Drawn bottom to top: in-round layer and joystick under the menu, the end panels over all.
  BuildHud(world, canvas, settings, out, hud);
  BuildMenu(world, canvas, settings, out, hud);
  // The end panels fit any screen on a canvas of their own.
  GameObject& panels = PanelCanvas(world, "EndPanelsCanvas", canvas, kEndPanelsAbove, kEndPanelArea);
  out.panels = &panels;
  BuildWin(world, panels, settings);
  BuildLoose(world, panels, settings);
  return out;
}

Button& AddArenaSwitch(World& world, const RoundScreens& screens, const std::string& arenaName,
                       bool changeable) {
  World::ConstructionScope scope(world);
  // Beside the start button, in its row.
  const Button* start = screens.menu ? screens.menu->startButton.get() : nullptr;
  const Transform* row = start ? start->transform().parent() : nullptr;
  GameObject& parent = row ? row->gameObject() : *screens.canvas;
  std::string caption = arenaName;
  for (char& ch : caption) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // In the strip between the start button's right edge and the screen's.
  Button& button = MakeButton(world, "arenaButton", parent, {0.5f, 0.0f}, {430.0f, 300.0f}, {180.0f, 120.0f},
                              kBlue, caption, 44.0f);
  button.interactable = changeable;
  World* w = &world;
  button.onClick.AddListener([w] {
    if (PrefsStore* store = w->Service<PrefsStore>()) (void)ToggleArena(*store, kHexArena);
    w->LoadScene(kGameScene);
  });
  return button;
}

}  // namespace crumble::content
