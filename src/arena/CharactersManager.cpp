/*
 * Spawns the player in the skin kept in the preference store and respawns it when another is
 * chosen. Start and SetupSkin both settle currentSkinName first, because SpawnPlayer reads it to
 * pick the prefab and to dress the character.
 */
#include "arena/CharactersManager.h"

#include "arena/PlayerController.h"
#include "platform/prefs/PrefsStore.h"

namespace crumble {

void CharactersManager::GetPlayerRank() {
  const PrefsStore* prefs = world().Service<PrefsStore>();
  rank = Constants::RankOfPoints(prefs ? prefs->GetInt("Rank") : 0);
}

void CharactersManager::Start() {
  const PrefsStore* prefs = world().Service<PrefsStore>();
  currentSkinName =
      prefs && prefs->HasKey("currentSkinName") ? prefs->GetString("currentSkinName") : defaultSkinName;
  SpawnPlayer();
}

void CharactersManager::SpawnPlayer() {
  // Any name containing "stickman" takes prefab 0, every other name prefab 1.
  const Template& t = playerPrefab[currentSkinName.find("stickman") != std::string::npos ? 0 : 1];
  // Placed before its hooks run, so its mover starts where the character stands.
  GameObject& player = world().Instantiate(t, spawnPosition, Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (auto* controller = player.GetComponent<PlayerController>()) controller->InitializeSkin(currentSkinName);
}

void CharactersManager::SetupSkin(const std::string& meshName) {
  currentSkinName = meshName;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetString("currentSkinName", currentSkinName);
  // Looked up before the spawn, so the tag search cannot return the new player.
  if (GameObject* old = world().FindWithTag("Player")) world().Destroy(*old);
  SpawnPlayer();
}

}  // namespace crumble
