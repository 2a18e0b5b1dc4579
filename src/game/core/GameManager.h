// GameManager: the state of the current round and the persistent player profile.
//
// One per game scene (not kept across loads): every round starts with a fresh GameManager in Menu
// that reads the profile from the preference store again. It is the only writer of the profile's
// store keys: "Money", "SoundsOn" (0 = on), "PlayerName", "Rank", "SessionsCount", "NamesOn" (1 = on).
// Money enters only through AddMoney and leaves only through SubstractMoney.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class AudioClip;

class GameManager : public Component {
 public:
  enum class GameState : std::int32_t { Menu = 0, Countdawn = 1, Game = 2, Win = 3, Loose = 4 };

  static inline WorldInstance<GameManager> Instance;

  // ---- settings
  std::shared_ptr<AudioClip> diedSfx;
  std::shared_ptr<AudioClip> platformDissapearSfx;
  std::shared_ptr<AudioClip> winSfx;
  std::shared_ptr<AudioClip> waterDropSfx;
  Handle<GameObject> confettiParticles;  // inactive in the scene; shown on a win

  // ---- read-only profile and round state
  [[nodiscard]] std::int32_t Money() const noexcept { return money; }
  [[nodiscard]] bool SoundsOn() const noexcept { return soundsOn; }
  [[nodiscard]] const std::string& PlayerName() const noexcept { return playerName; }
  [[nodiscard]] std::int32_t Rank() const noexcept { return rank; }
  [[nodiscard]] GameState State() const noexcept { return gameState; }
  [[nodiscard]] std::int32_t SessionsCount() const noexcept { return sessionsCount; }
  [[nodiscard]] float LevelTimer() const noexcept { return levelTimer; }
  [[nodiscard]] bool PerformanceMode() const noexcept { return performanceMode; }
  [[nodiscard]] bool NamesOn() const noexcept { return namesOn; }

  // ---- round control
  // Countdawn, COUNTDOWN_STARTED, and the intro: 4 s later the state becomes Game and GAME_STARTED
  // is raised (the characters hear it and move), unless the round has ended during the countdown.
  void GameStart();
  // Heard on ON_DIED and ON_WIN; a repeat of the same end is ignored. The state, the sound, the round
  // counted, then ROUND_FINISHED for the round's reports (they read State() and SessionsCount()).
  void OnDeath();
  void OnWin();
  void PlayDiedSfx();
  // The main camera's field of view once the countdown's intro has widened it: the view of play.
  static constexpr float kIntroFieldOfView = 60.0f;

  // ---- profile
  // The longest player name, in code points, the name field takes and the labels show; a longer
  // stored name (another program's, an old build's) is shown cut, with an ellipsis.
  static constexpr int kNameCodePoints = 14;

  void AddMoney(std::int32_t m);
  void SubstractMoney(std::int32_t m);
  void AddRank(std::int32_t amount);
  void ToggleSound();
  void ToggleNames();
  void SavePlayerName(const std::string& pn);
  void IncrementSessionsCount();

  // ---- hooks
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 private:
  Sequence PlayIntro();

  GameState gameState = GameState::Menu;
  std::int32_t money = 0;
  bool soundsOn = true;
  std::string playerName = "Player";
  std::int32_t rank = 0;
  std::int32_t sessionsCount = 0;
  float levelTimer = 0;
  bool performanceMode = false;
  bool namesOn = true;
};

}  // namespace crumble
