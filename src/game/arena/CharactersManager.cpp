#include "game/arena/CharactersManager.h"

#include <charconv>
#include <string_view>

#include "game/arena/CharacterMeshManager.h"
#include "game/arena/PlayerController.h"
#include "platform/engine/Log.h"
#include "platform/prefs/PrefsStore.h"

namespace crumble {
namespace {

constexpr const char* kStickmanLooks[] = {"stickman_white", "stickman_red", "stickman_green",
                                          "stickman_orange"};
constexpr std::size_t kLoggedBytes = 40;

// Trophy points as GameManager reads them: an integer, or text that is a plain decimal integer
// (GameManager logs the oddity; reading it alike here keeps the bots' strength in step with the
// trophy display).
int StoredPoints(const PrefsStore& prefs) {
  if (prefs.KindOf("Rank") != PrefKind::String) return prefs.GetInt("Rank", 0);
  const std::string text = prefs.GetString("Rank");
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() ? parsed : 0;
}

// True when some look of either family has this exact name.
bool NamesALook(std::string_view name) {
  for (const char* look : kStickmanLooks)
    if (name == look) return true;
  if (const CharacterMeshManager* meshes = CharacterMeshManager::instance.get())
    for (const MeshRef& mesh : meshes->characterMeshes)
      if (mesh && mesh->name == name) return true;
  return false;
}

// A look name for a log line: printable ASCII as is, the rest as '?', cut after kLoggedBytes.
std::string Printable(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < kLoggedBytes; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    out += c >= 0x20 && c < 0x7f && c != '"' ? static_cast<char>(c) : '?';
  }
  out += bytes.size() > kLoggedBytes ? "\"..." : "\"";
  return out;
}

}  // namespace

void CharactersManager::GetPlayerRank() {
  const PrefsStore* prefs = world().Service<PrefsStore>();
  rank = Constants::RankOfPoints(prefs ? StoredPoints(*prefs) : 0);
}

void CharactersManager::Start() {
  const PrefsStore* prefs = world().Service<PrefsStore>();
  const PrefKind stored = prefs ? prefs->KindOf("currentSkinName") : PrefKind::Missing;
  currentSkinName = stored != PrefKind::Missing ? prefs->GetString("currentSkinName") : defaultSkinName;
  // A stored look the game does not have (an old build's, a damaged save): the default look for this
  // scene, and the store keeps its value until the shop picks another.
  if (stored != PrefKind::Missing && CharacterMeshManager::instance) {
    const bool text = stored == PrefKind::String;
    if (!text || !NamesALook(currentSkinName)) {
      Warn("looks: \"currentSkinName\" " +
           (text ? Printable(currentSkinName) : std::string("holds an integer and")) +
           " names no look; wearing \"" + defaultSkinName + "\"");
      currentSkinName = defaultSkinName;
    }
  }
  SpawnPlayer();
}

void CharactersManager::SpawnPlayer() {
  const Template& t = playerPrefab[currentSkinName.find("stickman") != std::string::npos ? 0 : 1];
  // Placed before its hooks run, so its mover starts where the character stands.
  GameObject& player = world().Instantiate(t, spawnPosition, Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (auto* controller = player.GetComponent<PlayerController>()) controller->InitializeSkin(currentSkinName);
}

void CharactersManager::SetupSkin(const std::string& meshName) {
  currentSkinName = meshName;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetString("currentSkinName", currentSkinName);
  if (GameObject* old = world().FindWithTag("Player")) world().Destroy(*old);
  SpawnPlayer();
}

}  // namespace crumble
