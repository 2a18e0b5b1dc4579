#include "game/bots/BotsManager.h"

#include "game/arena/CharacterMeshManager.h"
#include "game/arena/CharactersManager.h"
#include "game/arena/PlayerController.h"
#include "game/bots/AI.h"
#include "game/bots/Bot.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {
// The debug label names the five profiles, not the trophy levels: the profile of Platinum reads
// "diamond" and that of Diamond "challenger".
constexpr const char* kProfileLabels[] = {"bronze", "silver", "gold", "diamond", "challenger"};
constexpr int kHighestProfile = 5;
}  // namespace

void BotsManager::OnEnable() {
  EventManager::Subscribe(EventKind::COUNTDOWN_STARTED, *this, &BotsManager::OnCountdownStarted);
  EventManager::Subscribe(EventKind::ON_BOT_DIED, *this, &BotsManager::CheckWin);
}

void BotsManager::OnDisable() {
  EventManager::Unsubscribe(EventKind::COUNTDOWN_STARTED, *this, &BotsManager::OnCountdownStarted);
  EventManager::Unsubscribe(EventKind::ON_BOT_DIED, *this, &BotsManager::CheckWin);
}

void BotsManager::OnCountdownStarted() {
  CheckPlayerRank();
  StartSequence(SpawnBots());
}

void BotsManager::CheckPlayerRank() {
  CharactersManager* characters = CharactersManager::Instance.get();
  if (!characters) return;
  const int r = static_cast<int>(characters->rank);
  if (r >= 0 && r <= kHighestProfile && static_cast<std::size_t>(r) < profiles.size())
    botProfile = profiles[r];
}

Sequence BotsManager::SpawnBots() {
  // The first bot is made at once, inside the raise of COUNTDOWN_STARTED.
  for (std::size_t i = 0; i < botsSpawnPos.size(); ++i) {
    SpawnBot(i);
    co_await Wait(kSpawnSpacing);
  }
  everyBotSpawned_ = true;
  GiveRandomName();
  // Every bot may already have fallen while the others were still coming.
  if (anyBotSpawned_) WinIfNoneLeft();
}

void BotsManager::SpawnBot(std::size_t i) {
  if (botPrefabs.empty()) return;
  const int k = random().Range(0, static_cast<int>(botPrefabs.size()));
  GameObject& bot = world().Instantiate(botPrefabs[k], &transform());
  if (setProfileAll) botProfile = setProfileAll;
  // Before the bot's first frame, so the brain's start-up already sees the profile's values.
  if (AI* brain = bot.GetComponent<AI>(); brain && botProfile) brain->SetProfile(*botProfile);
  if (botProfile && Bot::DrawWandering(random(), botProfile->wanderingShare)) TakeOverWithBot(bot);
  UpdateDebugLabel();
  if (GameObject* point = botsSpawnPos[i].get())
    bot.transform().SetLocalPosition(point->transform().localPosition());
  ++botsLeft;
  anyBotSpawned_ = true;
  if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::ON_BOT_SPAWNED);
  if (spawnBotEffect.valid()) {
    GameObject& effect = world().Instantiate(spawnBotEffect, &bot.transform());
    effect.transform().SetLocalPosition(kSpawnEffectOffset);
  }
  if (i % 2 == 0 && AudioManager::Instance) AudioManager::Instance->PlaySfx(spawnBotSfx, 1.0f);
}

void BotsManager::TakeOverWithBot(GameObject& bot) {
  Bot::TakeOver(bot);
  // The switched-off tile-seeker never starts, and its start-up is what dresses a bot: the
  // wanderer is dressed here so it does not run in the template's plain look.
  PlayerController* controller = bot.GetComponent<PlayerController>();
  if (CharacterMeshManager::instance && controller)
    CharacterMeshManager::instance->InitializeRandomSkin(bot, controller->characterPack);
}

void BotsManager::UpdateDebugLabel() {
  Text* label = debugTxt.get();
  if (!label) return;
  // The same record, not an equal one.
  for (std::size_t p = 0; p < profiles.size() && p < std::size(kProfileLabels); ++p) {
    if (botProfile && profiles[p] == botProfile) {
      label->text = kProfileLabels[p];
      return;
    }
  }
}

void BotsManager::GiveRandomName() {
  if (names.empty()) return;
  std::vector<AI*> brains;
  world().FindObjectsOfType(brains);
  for (AI* brain : brains) {
    PlayerController* controller = brain->gameObject().GetComponent<PlayerController>();
    if (!controller) continue;
    const int k = random().Range(0, static_cast<int>(names.size()));
    controller->SetName(names[k], true);
  }
}

void BotsManager::CheckWin() {
  --botsLeft;
  WinIfNoneLeft();
}

void BotsManager::WinIfNoneLeft() {
  if (botsLeft > 0) return;
  GameManager* game = GameManager::Instance.get();
  if (!game || !EventManager::Instance) return;
  const GameManager::GameState state = game->State();
  // In the countdown a bot still to come would be left standing: only a full roster can be beaten.
  if (state == GameManager::GameState::Game ||
      (state == GameManager::GameState::Countdawn && everyBotSpawned_))
    EventManager::Instance->TriggerEvent(EventKind::ON_WIN);
}

std::string BotsManager::GetRandomName() {
  if (names.empty()) return {};
  return names[random().Range(0, static_cast<int>(names.size()))];
}

std::string BotsManager::GetRandomEnglishName() {
  if (names.empty()) return {};
  const int k = random().Range(0, kEnglishNames);
  // The content checks that the pool holds every English name; a shorter pool (a test's, say)
  // still answers with one of its own entries rather than reading past its end.
  return names[static_cast<std::size_t>(k) % names.size()];
}

}  // namespace crumble
