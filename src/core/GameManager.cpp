/*
 * Drives a round from countdown to win or loss and keeps the player's saved profile. GameStart
 * launches a timed intro that ends by letting the characters move; the death and win events,
 * subscribed while the component is enabled, then settle the result. Profile changes update the
 * field first and then write it to PrefsStore when that service exists. Sounds, events and
 * analytics go through helpers that do nothing when their manager is absent.
 */
#include "core/GameManager.h"

#include <vector>

#include "arena/CameraFollow.h"
#include "arena/PlayerController.h"
#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/tween/Tweens.h"
#include "services/AnalyticsManager.h"
#include "services/SocialAnalytics.h"
#include "services/StatsAnalytics.h"

namespace crumble {
namespace {
constexpr float kIntroFieldOfView = 60.0f;
// Shorter than kIntroSeconds, so the zoom settles about 1 s before the characters start to move.
constexpr float kIntroTweenSeconds = 3.0f;
constexpr double kIntroSeconds = 4.0;
constexpr float kWinFieldOfView = 30.0f;
constexpr float kWinTweenSeconds = 1.0f;
constexpr float kWinCameraPush = 1.5f;

void Play(const std::shared_ptr<AudioClip>& clip) {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(clip, 1.0f);
}
void Raise(EventKind kind) {
  if (EventManager::Instance) EventManager::Instance->TriggerEvent(kind);
}
void Report(const std::string& eventName, bool sendToSocial) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->SendEvent(eventName, sendToSocial);
}

// The main camera: the one tagged "MainCamera", else the first camera of the scene.
Camera* MainCamera(const World& world) {
  // A tagged object without a Camera does not end the search; the first camera in the scene is
  // used instead.
  if (GameObject* tagged = world.FindWithTag("MainCamera"))
    if (auto* cam = tagged->GetComponent<Camera>()) return cam;
  return world.FindObjectOfType<Camera>();
}
}  // namespace

// ============================================================================ hooks

void GameManager::Awake() {
  Instance = HandleOf(this);
}

void GameManager::Start() {
  const PrefsStore* prefs = world().Service<PrefsStore>();
  // Without a store the fields keep the values they already have.
  if (!prefs) return;
  money = prefs->GetInt("Money");
  // Stored inverted: 0 means sound on and 1 means off. ToggleSound writes the same convention, so
  // the two must change together.
  soundsOn = prefs->GetInt("SoundsOn") == 0;
  playerName = prefs->HasKey("PlayerName") ? prefs->GetString("PlayerName") : std::string("Player");
  rank = prefs->GetInt("Rank");
  sessionsCount = prefs->GetInt("SessionsCount");
  // Stored the direct way, 1 for on, so a missing key needs its own test to make names visible by
  // default.
  namesOn = prefs->HasKey("NamesOn") ? prefs->GetInt("NamesOn") == 1 : true;
}

void GameManager::OnEnable() {
  EventManager::Subscribe(EventKind::ON_DIED, *this, &GameManager::OnDeath);
  EventManager::Subscribe(EventKind::ON_WIN, *this, &GameManager::OnWin);
}

void GameManager::OnDisable() {
  EventManager::Unsubscribe(EventKind::ON_DIED, *this, &GameManager::OnDeath);
  EventManager::Unsubscribe(EventKind::ON_WIN, *this, &GameManager::OnWin);
}

std::span<const NamedMethod> GameManager::CallableMethods() const {
  // The string must match the one OnDeath passes to Invoke, since the delayed call finds its
  // method by name.
  static constexpr NamedMethod kMethods[] = {Callable<&GameManager::PlayDiedSfx>("PlayDiedSfx")};
  return kMethods;
}

// ============================================================================ round control

void GameManager::GameStart() {
  // Set before the event is raised, so listeners already see the countdown state.
  gameState = GameState::Countdawn;
  Raise(EventKind::COUNTDOWN_STARTED);
  StartSequence(PlayIntro());
}

Sequence GameManager::PlayIntro() {
  if (Camera* cam = world().FindObjectOfType<Camera>())
    Tweens::Of(world()).FieldOfView(*cam, kIntroFieldOfView, kIntroTweenSeconds);
  co_await Wait(kIntroSeconds);
  // Characters are gathered after the wait, so those created during the countdown are started too,
  // and no pointers are held across the suspension.
  std::vector<PlayerController*> characters;
  world().FindObjectsOfType(characters);
  for (PlayerController* c : characters) c->StartMove();
  gameState = GameState::Game;
  Play(platformDissapearSfx);
  Raise(EventKind::GAME_STARTED);
}

void GameManager::OnDeath() {
  // A repeated death event in the same round stops here, so the session count and the reports go
  // up once.
  if (gameState == GameState::Loose) return;
  gameState = GameState::Loose;
  Play(waterDropSfx);
  Invoke("PlayDiedSfx", 1.0f);
  IncrementSessionsCount();
  Report("lose", true);
  if (StatsAnalytics::Instance) StatsAnalytics::Instance->SendLevelFinishEvent("lose");
}

void GameManager::OnWin() {
  if (gameState == GameState::Win) return;
  gameState = GameState::Win;
  Play(winSfx);
  IncrementSessionsCount();
  Report("win", true);
  if (StatsAnalytics::Instance) StatsAnalytics::Instance->SendLevelFinishEvent("win");
  if (Camera* cam = MainCamera(world())) {
    // The follow component is switched off first; otherwise it and the move tween below would both
    // be steering the camera.
    if (auto* follow = cam->gameObject().GetComponent<CameraFollow>()) follow->SetEnabled(false);
    Tweens& tweens = Tweens::Of(world());
    tweens.FieldOfView(*cam, kWinFieldOfView, kWinTweenSeconds);
    Transform& t = cam->transform();
    const Vec3 p = t.position();
    // The target is fixed from the position at the moment of winning: a camera at z = -10 ends at
    // z = -8.5, with x and y unchanged.
    tweens.Move(t, Vec3(p.x, p.y, p.z + kWinCameraPush), kWinTweenSeconds);
  }
  if (!performanceMode)
    if (GameObject* confetti = confettiParticles.get()) confetti->SetActive(true);
}

void GameManager::PlayDiedSfx() {
  Play(diedSfx);
}

// Shared by both outcomes, so a round counts whether lost or won. The new total is saved before it
// is reported, and SocialAnalytics receives the running total, not an increment.
void GameManager::IncrementSessionsCount() {
  sessionsCount += 1;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("SessionsCount", sessionsCount);
  Report("roundsPlayed", false);
  if (SocialAnalytics::Instance) SocialAnalytics::Instance->SendEvent("roundsPlayed", sessionsCount);
}

// ============================================================================ profile

void GameManager::AddMoney(std::int32_t m) {
  money += m;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("Money", money);
  Raise(EventKind::UPDATE_MONEY);
}

void GameManager::SubstractMoney(std::int32_t m) {
  // The balance stops at zero: 30 minus 50 leaves 0. The call does not tell the caller that funds
  // were short, so affordability has to be checked beforehand.
  money = money - m < 0 ? 0 : money - m;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("Money", money);
  Raise(EventKind::UPDATE_MONEY);
}

// Unlike the money methods, this raises no event, so a display of the rank has to be refreshed by
// other means.
void GameManager::AddRank(std::int32_t amount) {
  rank += amount;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("Rank", rank);
}

void GameManager::ToggleSound() {
  const bool before = soundsOn;
  soundsOn = !soundsOn;
  // Writes the old value because the stored flag is inverted: switching off from on stores 1,
  // which Start reads back as off.
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("SoundsOn", before ? 1 : 0);
}

void GameManager::ToggleNames() {
  namesOn = !namesOn;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("NamesOn", namesOn ? 1 : 0);
}

void GameManager::SavePlayerName(const std::string& pn) {
  playerName = pn;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetString("PlayerName", playerName);
}

}  // namespace crumble
