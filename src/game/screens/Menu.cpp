/*
 * Connects the main menu's buttons to GameManager and to the events that open the shop and the
 * calendar. Handlers change the setting first and then call a refresher, which reads the value
 * back and updates the widget, so the screen follows the stored state. Refreshers also run from
 * events and from delayed calls made in OnEnable and Start, which give the objects they read time
 * to be ready. They skip their work when GameManager or a widget is absent.
 */
#include "game/screens/Menu.h"

#include <string>
#include <vector>

#include "game/arena/Name.h"
#include "game/arena/PlayerController.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/progression/DailyRewards.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {

constexpr float kProfileDelay = 0.1f;  // the profile is loaded by GameManager's start-up by then
constexpr float kSceneDelay = 0.5f;    // the player's character and the calendar are ready by then

void SetShown(const Handle<GameObject>& object, bool shown) {
  if (GameObject* o = object.get()) o->SetActive(shown);
}

// Changes the Image on the button's own object; without one, nothing happens.
void SetButtonSprite(const Handle<Button>& button, const SpriteRef& sprite) {
  if (Button* b = button.get())
    if (Image* image = b->gameObject().GetComponent<Image>()) image->sprite = sprite;
}

}  // namespace

// The refreshers that are started by name with Invoke; a new delayed one needs its entry here too.
std::span<const NamedMethod> Menu::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {
      Callable<&Menu::UpdateMoney>("UpdateMoney"),
      Callable<&Menu::UpdateSoundSprite>("UpdateSoundSprite"),
      Callable<&Menu::UpdatePlayerName>("UpdatePlayerName"),
      Callable<&Menu::ShowPlayerName>("ShowPlayerName"),
      Callable<&Menu::UpdateNamesSprite>("UpdateNamesSprite"),
      Callable<&Menu::UpdateNewSkinBadge>("UpdateNewSkinBadge"),
      Callable<&Menu::UpdateDailyRewardWarningBadge>("UpdateDailyRewardWarningBadge"),
  };
  return kMethods;
}

void Menu::OnEnable() {
  auto listen = [this](const Handle<Button>& button, void (Menu::*handler)()) {
    // The handler is captured by value because the callback outlives this call of listen; a
    // reference to the parameter would dangle.
    if (Button* b = button.get()) b->onClick.AddListener(*this, [this, handler] { (this->*handler)(); });
  };
  listen(startButton, &Menu::GameStart);
  listen(toggleSoundButton, &Menu::ToggleSound);
  listen(skinsButton, &Menu::OnClickSkins);
  listen(hackMoneyButton, &Menu::HackMoney);
  listen(namesButton, &Menu::ToggleNames);
  listen(dailyRewardButton, &Menu::OpenDailyReward);
  EventManager::Subscribe(EventKind::UPDATE_MONEY, *this, &Menu::UpdateMoney);
  EventManager::Subscribe(EventKind::CLOSE_SKINS, *this, &Menu::UpdateNewSkinBadge);
  EventManager::Subscribe(EventKind::CLOSE_DAILY_REWARD, *this, &Menu::UpdateDailyRewardWarningBadge);
  // These three are scheduled again at each enabling, unlike those in Start, which run once.
  Invoke("UpdateMoney", kProfileDelay);
  Invoke("UpdateSoundSprite", kProfileDelay);
  Invoke("UpdatePlayerName", kProfileDelay);
}

void Menu::OnDisable() {
  // Takes off only the menu's own listeners, so each enabling adds them once and other components'
  // listeners on these buttons are untouched.
  for (const Handle<Button>* button :
       {&startButton, &toggleSoundButton, &skinsButton, &hackMoneyButton, &namesButton, &dailyRewardButton})
    if (Button* b = button->get()) b->onClick.RemoveListenersOf(*this);
  EventManager::Unsubscribe(EventKind::UPDATE_MONEY, *this, &Menu::UpdateMoney);
  EventManager::Unsubscribe(EventKind::CLOSE_SKINS, *this, &Menu::UpdateNewSkinBadge);
  EventManager::Unsubscribe(EventKind::CLOSE_DAILY_REWARD, *this, &Menu::UpdateDailyRewardWarningBadge);
}

void Menu::Start() {
  SetShown(panel, true);
  Invoke("ShowPlayerName", kSceneDelay);
  Invoke("UpdateNamesSprite", kSceneDelay);
  Invoke("UpdateNewSkinBadge", kSceneDelay);
  Invoke("UpdateDailyRewardWarningBadge", kSceneDelay);
}

// ---- refreshers

void Menu::UpdateMoney() {
  if (Text* label = moneyText.get(); label && GameManager::Instance)
    label->text = std::to_string(GameManager::Instance->Money());
}

void Menu::UpdateSoundSprite() {
  if (!GameManager::Instance) return;
  SetButtonSprite(toggleSoundButton, GameManager::Instance->SoundsOn() ? soundOnSpr : soundOffSpr);
}

void Menu::UpdatePlayerName() {
  // Sets the hint alone; text the player has typed into the field is not touched.
  if (InputField* field = playerPlaceholderText.get(); field && GameManager::Instance)
    field->placeholder = GameManager::Instance->PlayerName();
}

void Menu::UpdateNewSkinBadge() {
  if (!GameManager::Instance) return;
  // Shown at exactly 500 and hidden at 499. It is refreshed after Start and when the shop closes,
  // not at each change of money, so money earned in between does not bring it up by itself.
  SetShown(newSkinBadge, GameManager::Instance->Money() >= kNewSkinMoney);
}

void Menu::UpdateDailyRewardWarningBadge() {
  DailyRewards* calendar = DailyRewards::instance.get();
  // The null test comes first, so a scene without a calendar hides the badge instead of
  // dereferencing null.
  SetShown(dailyRewardWarningBadge, calendar && calendar->IsRewardAvailable());
}

void Menu::ShowPlayerName() {
  GameObject* player = world().FindWithTag("Player");
  // The player's object is looked up at each call rather than kept, so one that is not there yet,
  // or has gone, is simply skipped.
  if (!player || !GameManager::Instance) return;
  if (PlayerController* controller = player->GetComponent<PlayerController>())
    controller->SetName(GameManager::Instance->PlayerName(), false);
}

void Menu::UpdateNamesSprite() {
  if (!GameManager::Instance) return;
  SetButtonSprite(namesButton, GameManager::Instance->NamesOn() ? showNamesSpr : hideNamesSpr);
  // Every label shows as the switch says, the player's as the bots': a flip of whatever colour the
  // labels had would leave them out of step with the switch.
  std::vector<GameObject*> labels;
  world().FindGameObjectsWithTag("Name", labels);
  // Tagged objects without a Name component are passed over.
  for (GameObject* label : labels)
    if (Name* name = label->GetComponent<Name>()) name->ShowText(GameManager::Instance->NamesOn());
}

// ---- handlers

void Menu::PlayClick() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
}

void Menu::GameStart() {
  PlayClick();
  if (GameManager::Instance) GameManager::Instance->GameStart();
  // The name is put on the character again after the round has been started.
  ShowPlayerName();
}

void Menu::ToggleSound() {
  if (GameManager::Instance) GameManager::Instance->ToggleSound();
  // Must follow the toggle, since the icon is chosen from the value GameManager now holds.
  UpdateSoundSprite();
  PlayClick();  // after the switch, so the click is heard only when the press turned sound on
}

void Menu::ToggleNames() {
  PlayClick();
  if (GameManager::Instance) GameManager::Instance->ToggleNames();
  // Reads the new setting back, so it has to come after the toggle; otherwise icon and labels
  // would show the old one.
  UpdateNamesSprite();
}

void Menu::OnEndEditName() {
  InputField* field = playerNameText.get();
  if (!field || field->text().empty()) return;  // the stored name stays
  // Saved before ShowPlayerName, which takes the name from GameManager and not from the field.
  if (GameManager::Instance) GameManager::Instance->SavePlayerName(field->text());
  ShowPlayerName();
  PlayClick();
}

void Menu::OnClickSkins() {
  // The shop listens for this event, so the menu needs no reference to it. Its closing comes back
  // as CLOSE_SKINS, which refreshes the badge.
  if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::OPEN_SKINS);
}

void Menu::OpenDailyReward() {
  // Works like the shop button: CLOSE_DAILY_REWARD later brings the badge up to date.
  if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::OPEN_DAILY_REWARD);
}

void Menu::HackMoney() {
  // The money label is not refreshed here; it follows UPDATE_MONEY.
  if (GameManager::Instance) GameManager::Instance->AddMoney(kHackMoney);
}

}  // namespace crumble
