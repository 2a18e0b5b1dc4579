// BotsManager: the bot roster. When the countdown starts it picks the bot profile for the player's
// trophy level, spawns one bot per spawn point 0.1 s apart (bot i at 0.1·i s), hands each the
// profile, raises ON_BOT_SPAWNED after each, and names them all 0.1 s after the last one. Each bot
// seeks tiles (AI) or, drawn per bot from the profile's wanderingShare, wanders (Bot). It counts the
// bots alive and raises ON_WIN when a bot death leaves none while the round is being played, or
// during the countdown once every bot has been spawned (a roster that spawned no bot never wins).
// One per game scene.
//
// Units: seconds of game time; spawn points are read as local positions in the roster's own frame,
// and the bots are its children. The count is not clamped at 0 and is never stored.
// The spawn list must be short enough for every bot to exist, and to have had its first frame, by
// the end of the 4 s intro: only those take part in play.
// Not here: steering (AI, Bot), dying (PlayerController), the bots-left label (UIManager).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/bots/BotProfile.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace crumble {

class AudioClip;
class Text;

class BotsManager : public Component {
 public:
  // How many leading entries of `names` are English names.
  static constexpr std::int32_t kEnglishNames = 680;
  static constexpr double kSpawnSpacing = 0.1;                    // seconds between two bots
  static constexpr Vec3 kSpawnEffectOffset{0.0f, -0.759f, 0.0f};  // at the feet of the bot

  static inline WorldInstance<BotsManager> Instance;

  // ---- settings
  std::vector<Template> botPrefabs;              // each: a PlayerController tagged "Bot" and an AI
  std::vector<Handle<GameObject>> botsSpawnPos;  // one point per bot
  std::vector<std::string> names;                // the first kEnglishNames are English
  std::vector<BotProfileRef> profiles;           // one per trophy level, lowest first
  BotProfileRef setProfileAll;                   // when set, every bot gets it whatever the level
  std::shared_ptr<AudioClip> spawnBotSfx;        // for the first, third, fifth ... bot
  Template spawnBotEffect;                       // attached to each new bot
  Handle<Text> debugTxt;                         // names the profile in force
  BotProfileRef botProfile;                      // replaced by CheckPlayerRank when the countdown starts

  [[nodiscard]] std::int32_t BotsLeft() const noexcept { return botsLeft; }

  // ---- handlers and steps
  void OnCountdownStarted();
  // botProfile = profiles[level] for the player's trophy level, when there is one.
  void CheckPlayerRank();
  // Every AI on an active object gets a name drawn afresh from the whole pool (repeats possible).
  void GiveRandomName();
  // Heard on ON_BOT_DIED.
  void CheckWin();
  // Any entry of the pool.
  [[nodiscard]] std::string GetRandomName();
  // One of the English names (index below kEnglishNames), whatever the pool's length.
  [[nodiscard]] std::string GetRandomEnglishName();

  void Awake() override { Instance = HandleOf(this); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  Sequence SpawnBots();
  void SpawnBot(std::size_t i);
  // Makes a bot just spawned a wandering one (Bot::TakeOver) and gives it a random look.
  void TakeOverWithBot(GameObject& bot);
  void UpdateDebugLabel();
  // Raises ON_WIN when no bot is left and the round can still be won: in play, or in the countdown
  // after the last bot was spawned.
  void WinIfNoneLeft();

  std::int32_t botsLeft = 0;
  bool everyBotSpawned_ = false;  // the spawn sequence has made its last bot
  bool anyBotSpawned_ = false;
};

}  // namespace crumble
