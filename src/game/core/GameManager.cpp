#include "game/core/GameManager.h"

#include <limits>

#include <algorithm>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/tween/Tweens.h"

namespace crumble {
namespace {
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

// ---------------------------------------------------------------------------- a damaged profile
// The store may hold anything another program or an old build wrote there. Every oddity reads as a
// sound value with one log line, and the store itself is left as it is: only the player's own
// changes write the profile.

constexpr const char* kDefaultName = "Player";
constexpr std::size_t kLoggedBytes = 40;

std::string Printable(std::string_view bytes) {
  return QuoteForLog(bytes, kLoggedBytes);
}

// Length of the well-formed UTF-8 sequence at the start of `s` and its code point; 0 when the
// bytes there are not one (a stray continuation, an overlong form, a surrogate, past U+10FFFF, cut).
std::size_t DecodeUtf8(std::string_view s, char32_t& point) noexcept {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    point = b0;
    return 1;
  }
  std::size_t length = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, min = 0x80, point = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, min = 0x800, point = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, point = b0 & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    point = (point << 6) | (b & 0x3Fu);
  }
  if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

// The name as the labels show it: broken UTF-8 as U+FFFD, control characters dropped, cut to the
// name field's limit with an ellipsis, and "Player" when nothing is left. `problems` says what was
// changed, for the log; empty when the name is shown as stored.
std::string ShownName(std::string_view stored, std::string& problems) {
  bool broken = false, control = false, cut = false;
  std::string shown;
  std::size_t points = 0;
  for (std::size_t i = 0; i < stored.size();) {
    char32_t point = 0;
    std::size_t length = DecodeUtf8(stored.substr(i), point);
    std::string_view piece = stored.substr(i, length);
    if (length == 0) {
      broken = true;
      length = 1;
      piece = "\xEF\xBF\xBD";  // U+FFFD
    } else if (point < 0x20 || (point >= 0x7F && point < 0xA0)) {
      control = true;
      i += length;
      continue;
    }
    i += length;
    if (points == static_cast<std::size_t>(GameManager::kNameCodePoints)) {
      cut = true;
      shown += "\xE2\x80\xA6";  // U+2026, the ellipsis
      break;
    }
    shown += piece;
    ++points;
  }
  const auto add = [&](std::string_view what) {
    if (!problems.empty()) problems += ", ";
    problems += what;
  };
  if (broken) add("is not valid UTF-8");
  if (control) add("holds control characters");
  if (cut) add("is too long to show");
  if (shown.empty()) {
    if (problems.empty()) add("is empty");
    shown = kDefaultName;
  }
  return shown;
}

// "PlayerName" for the labels and the menu, with one log line when it cannot be shown as stored.
std::string LoadShownName(const PrefsStore& prefs) {
  const PrefKind kind = prefs.KindOf("PlayerName");
  if (kind == PrefKind::Missing) return kDefaultName;
  if (kind == PrefKind::Int) {
    Warn(std::string("profile: \"PlayerName\" holds an integer, not text; showing \"") + kDefaultName + "\"");
    return kDefaultName;
  }
  const std::string stored = prefs.GetString("PlayerName");
  std::string problems;
  std::string shown = ShownName(stored, problems);
  if (!problems.empty())
    Warn("profile: \"PlayerName\" " + Printable(stored) + " " + problems + "; showing \"" + shown +
         "\"; the stored name is kept");
  return shown;
}

// An integer key of the profile. Text that is a plain decimal 32-bit integer is read as that number;
// any other text reads as the key's missing value. Either way one log line, and the store keeps the
// text until the game next writes that key.
int LoadInt(const PrefsStore& prefs, std::string_view key, int missing) {
  switch (prefs.KindOf(key)) {
    case PrefKind::Missing:
      return missing;
    case PrefKind::Int:
      return prefs.GetInt(key, missing);
    case PrefKind::String:
      break;
  }
  const std::string text = prefs.GetString(key);
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  const bool number = !text.empty() && error == std::errc() && end == text.data() + text.size();
  const int read = number ? parsed : missing;
  Warn("profile: \"" + std::string(key) + "\" holds the text " + Printable(text) +
       ", not an integer; reading it as " + std::to_string(read));
  return read;
}

// The main camera: the one tagged "MainCamera", else the first camera of the scene.
Camera* MainCamera(const World& world) {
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
  if (!prefs) return;
  money = LoadInt(*prefs, "Money", 0);
  soundsOn = LoadInt(*prefs, "SoundsOn", 0) == 0;
  playerName = LoadShownName(*prefs);
  rank = LoadInt(*prefs, "Rank", 0);
  sessionsCount = LoadInt(*prefs, "SessionsCount", 0);
  namesOn = LoadInt(*prefs, "NamesOn", 1) == 1;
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
  static constexpr NamedMethod kMethods[] = {Callable<&GameManager::PlayDiedSfx>("PlayDiedSfx")};
  return kMethods;
}

// ============================================================================ round control

void GameManager::GameStart() {
  gameState = GameState::Countdawn;
  Raise(EventKind::COUNTDOWN_STARTED);
  StartSequence(PlayIntro());
}

Sequence GameManager::PlayIntro() {
  if (Camera* cam = world().FindObjectOfType<Camera>())
    Tweens::Of(world()).FieldOfView(*cam, GameManager::kIntroFieldOfView, kIntroTweenSeconds);
  co_await Wait(kIntroSeconds);
  // Every bot may have fallen during the countdown: that round is already won, and stays so.
  if (gameState != GameState::Countdawn) co_return;
  gameState = GameState::Game;
  Play(platformDissapearSfx);
  Raise(EventKind::GAME_STARTED);
}

void GameManager::OnDeath() {
  if (gameState == GameState::Loose) return;
  gameState = GameState::Loose;
  Play(waterDropSfx);
  Invoke("PlayDiedSfx", 1.0f);
  IncrementSessionsCount();
  Raise(EventKind::ROUND_FINISHED);
}

void GameManager::OnWin() {
  if (gameState == GameState::Win) return;
  gameState = GameState::Win;
  Play(winSfx);
  IncrementSessionsCount();
  Raise(EventKind::ROUND_FINISHED);
  // The camera's follower has heard ON_WIN too and let go of it.
  if (Camera* cam = MainCamera(world())) {
    Tweens& tweens = Tweens::Of(world());
    tweens.FieldOfView(*cam, kWinFieldOfView, kWinTweenSeconds);
    Transform& t = cam->transform();
    const Vec3 p = t.position();
    tweens.Move(t, Vec3(p.x, p.y, p.z + kWinCameraPush), kWinTweenSeconds);
  }
  if (!performanceMode)
    if (GameObject* confetti = confettiParticles.get()) confetti->SetActive(true);
}

void GameManager::PlayDiedSfx() {
  Play(diedSfx);
}

namespace {
// Profile counters stop at the ends of their 32-bit range instead of wrapping round (a stored value
// may already sit at the limit).
std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void GameManager::IncrementSessionsCount() {
  sessionsCount = SaturatingAdd(sessionsCount, 1);
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("SessionsCount", sessionsCount);
}

// ============================================================================ profile

void GameManager::AddMoney(std::int32_t m) {
  money = SaturatingAdd(money, m);
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("Money", money);
  Raise(EventKind::UPDATE_MONEY);
}

void GameManager::SubstractMoney(std::int32_t m) {
  money = std::max<std::int32_t>(0, SaturatingAdd(money, -static_cast<std::int64_t>(m)));
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("Money", money);
  Raise(EventKind::UPDATE_MONEY);
}

void GameManager::AddRank(std::int32_t amount) {
  rank = SaturatingAdd(rank, amount);
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("Rank", rank);
}

void GameManager::ToggleSound() {
  const bool before = soundsOn;
  soundsOn = !soundsOn;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("SoundsOn", before ? 1 : 0);
}

void GameManager::ToggleNames() {
  namesOn = !namesOn;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt("NamesOn", namesOn ? 1 : 0);
}

// The typed name is stored as typed; playerName is what the labels show (see ShownName).
void GameManager::SavePlayerName(const std::string& pn) {
  std::string problems;
  playerName = ShownName(pn, problems);
  if (!problems.empty())
    Log("profile: the typed name " + Printable(pn) + " " + problems + "; showing \"" + playerName + "\"");
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetString("PlayerName", pn);
}

}  // namespace crumble
