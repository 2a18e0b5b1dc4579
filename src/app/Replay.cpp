/*
 * Records a run as one input step per frame and plays it back while checking that the world ends
 * up the same. The recorder collects presses and the stick's value during a frame and writes the
 * step in LateUpdate; the player reads a step in BeforeFrame and applies it in the same phases.
 * Both take StateHash at the same points, so the first mismatch marks where the runs parted.
 * SetUpReplay must build the world from the recording's own seed, settings and profile before the
 * first frame.
 */
#include "app/Replay.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <system_error>

#include "content/GameSetup.h"
#include "game/arena/Hex.h"
#include "game/arena/PlayerController.h"
#include "game/bots/BotsManager.h"
#include "game/core/GameManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/UiKeys.h"

namespace crumble::app {
namespace {

constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a: xor a byte in, then multiply. The order of the Mix calls is part of the result, so
// reordering them changes every stored hash.
void Mix(std::uint64_t& h, std::string_view bytes) {
  for (unsigned char c : bytes) h = (h ^ c) * kFnvPrime;
}
// Takes the low byte first by shifting, so the result does not depend on the machine's byte order.
void Mix(std::uint64_t& h, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * kFnvPrime;
}
// Hashes the exact bits, with no tolerance: the smallest drift in a position counts as a
// difference.
void Mix(std::uint64_t& h, float f) {
  Mix(h, static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f)));
}

// The joystick the player steers with, looked up again only when the one held has gone.
FloatingJoystick* Joystick(World& world, Handle<FloatingJoystick>& held) {
  // A joystick that is inactive or about to be destroyed counts as gone too, as after a scene
  // change.
  FloatingJoystick* j = held.get();
  if (!j || j->gameObject().destroyPending() || !j->gameObject().activeInHierarchy()) {
    j = world.FindObjectOfType<FloatingJoystick>();
    held = HandleOf(j);
  }
  return j;
}

Vec2 StickValue(std::int8_t x, std::int8_t y) {
  return {static_cast<float>(x) / 127.0f, static_cast<float>(y) / 127.0f};
}

}  // namespace

std::string ProgramVersion() {
  return CRUMBLE_VERSION;
}

// Hashes each file's relative path, a zero byte, its contents and its length. Relative paths let
// the same data match in another folder, and sorting removes the directory iterator's unspecified
// order.
std::uint64_t DataChecksum(const std::filesystem::path& dataDir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dataDir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  std::uint64_t h = kFnvBasis;
  for (const auto& file : files) {
    Mix(h, std::filesystem::relative(file, dataDir, ec).generic_string());
    Mix(h, std::string_view("\0", 1));
    std::ifstream in(file, std::ios::binary);
    char buffer[8192];
    std::uint64_t size = 0;
    // The last, short read fails but still delivers bytes, hence the gcount test: a 10000-byte
    // file comes as 8192, then 1808, then nothing.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      Mix(h, std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
      size += static_cast<std::uint64_t>(in.gcount());
    }
    Mix(h, size);
  }
  return h;
}

// Condenses the state that must repeat: frame count, random generator, live players and bots, the
// number of active hexes, and the managers' figures. Characters are mixed in the order of
// world.objects(), so a different object order also changes the hash. Adding or removing a value
// here makes existing recordings diverge.
std::uint64_t StateHash(World& world) {
  std::uint64_t h = kFnvBasis;
  Mix(h, static_cast<std::uint64_t>(world.time().frameCount()));
  Random next = world.random();  // where the generator stands, without moving it
  Mix(h, static_cast<std::uint64_t>(next.NextU32()));
  std::uint64_t hexes = 0;
  for (const auto& o : world.objects()) {
    if (!o->activeInHierarchy() || o->destroyPending()) continue;
    if (o->GetComponent<Hex>()) ++hexes;
    if (!o->CompareTag("Player") && !o->CompareTag("Bot")) continue;
    const Vec3 p = o->transform().position();
    Mix(h, p.x);
    Mix(h, p.y);
    Mix(h, p.z);
    if (const PlayerController* c = o->GetComponent<PlayerController>())
      Mix(h, static_cast<std::uint64_t>(c->isDied ? 1 : 0));
  }
  Mix(h, hexes);
  if (const GameManager* game = world.Instance<GameManager>()) {
    Mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(game->Money())));
    Mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(game->Rank())));
    Mix(h, static_cast<std::uint64_t>(game->State()));
  }
  if (const BotsManager* bots = world.Instance<BotsManager>())
    Mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(bots->BotsLeft())));
  return h;
}

// Reads the saved preferences through a read-only connection, so recording does not alter them. A
// missing folder or file, or a database that cannot be opened, gives an empty list.
std::vector<ReplayPref> ReadProfile(const std::filesystem::path& saveDir) {
  std::vector<ReplayPref> prefs;
  const std::filesystem::path file = saveDir / "prefs.sqlite3";
  std::error_code ec;
  if (saveDir.empty() || !std::filesystem::exists(file, ec)) return prefs;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY key", -1, &rows, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(rows) == SQLITE_ROW) {
        ReplayPref p;
        // SQLite returns a null pointer for an empty value, so "" with length 0 stands in. The
        // length is asked for after the pointer, and keys may hold zero bytes.
        const auto* key = static_cast<const char*>(sqlite3_column_blob(rows, 0));
        p.key.assign(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
        if (sqlite3_column_type(rows, 1) == SQLITE_INTEGER) {
          p.number = static_cast<std::int32_t>(sqlite3_column_int64(rows, 1));
        } else {
          p.isText = true;
          const auto* text = static_cast<const char*>(sqlite3_column_blob(rows, 1));
          p.text.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(rows, 1)));
        }
        prefs.push_back(std::move(p));
      }
    }
    // Both calls are needed on the failure paths too: finalizing null does nothing, and a
    // connection that failed to open must still be closed.
    sqlite3_finalize(rows);
  }
  sqlite3_close(db);
  return prefs;
}

// Only sets the listed keys; others already in the store stay as they are.
void RestoreProfile(PrefsStore& store, const std::vector<ReplayPref>& prefs) {
  for (const ReplayPref& p : prefs) {
    if (p.isText)
      store.SetString(p.key, p.text);
    else
      store.SetInt(p.key, p.number);
  }
}

// Maps -1..1 to -127..127, so 0.5 becomes 63.5, rounds to 64 and plays back as about 0.504. The
// not-a-number test must come first, as converting such a value to an integer is undefined.
std::int8_t QuantiseStick(float value) noexcept {
  if (!(value == value)) return 0;  // not a number
  const float q = std::round(std::clamp(value, -1.0f, 1.0f) * 127.0f);
  return static_cast<std::int8_t>(q);
}

// ============================================================================ [recorder]

void ReplayRecorder::Awake() {
  world().DontDestroyOnLoad(gameObject());
  Handle<ReplayRecorder> self = HandleOf(this);
  auto& clicks = world().Service<ButtonClicks>() ? *world().Service<ButtonClicks>()
                                                 : world().AddService(std::make_unique<ButtonClicks>());
  // A button is recorded as its position in FindObjectsOfType's list. ReplayPlayer::Press makes
  // the same lookup, so the number fits only while both runs hold the same buttons in the same
  // order.
  clicks.clicked = [this, self](Button& button) {
    if (!self) return;
    std::vector<Button*> buttons;
    world().FindObjectsOfType(buttons);
    const auto at = std::find(buttons.begin(), buttons.end(), &button);
    if (at != buttons.end()) Pressed(ReplayPress::Button, static_cast<std::uint32_t>(at - buttons.begin()));
  };
  if (UiKeys* keys = world().Service<UiKeys>()) {
    keys->onBack.AddListener(*this, [this] { Pressed(ReplayPress::Back); });
    keys->onConfirm.AddListener(*this, [this] { Pressed(ReplayPress::Confirm); });
  }
  // The starting state is not an event; only later changes are.
  paused_ = world().applicationPaused();
}

void ReplayRecorder::OnDestroy() {
  // The callback captures this recorder, so it is removed before the recorder goes.
  if (ButtonClicks* clicks = world().Service<ButtonClicks>()) clicks->clicked = nullptr;
}

// Presses inside a frame go straight to the current step; those between frames wait in before_
// until LateUpdate puts them at the front of the next step.
void ReplayRecorder::Pressed(ReplayPress press, std::uint32_t index) {
  const ReplayEvent e{press, world().inFrame(), index};
  (e.inFrame ? step_.events : before_).push_back(e);
}

void ReplayRecorder::Update() {
  FloatingJoystick* stick = Joystick(world(), joystick_);
  step_.hasStick = stick != nullptr;
  if (!stick) return;
  step_.stickX = QuantiseStick(stick->Horizontal());
  step_.stickY = QuantiseStick(stick->Vertical());
  // The rounded value is fed back to the live stick, so the recorded run steers by the very
  // numbers the replay will use.
  stick->SetInput(StickValue(step_.stickX, step_.stickY));
}

void ReplayRecorder::LateUpdate() {
  // The presses that came before this frame go first, as they will when it is played again.
  if (world().applicationPaused() != paused_) {
    paused_ = !paused_;
    before_.push_back({paused_ ? ReplayPress::Pause : ReplayPress::Resume, false, 0});
  }
  step_.frameSeconds = frameSeconds;
  step_.events.insert(step_.events.begin(), before_.begin(), before_.end());
  before_.clear();
  writer_.Add(step_);
  step_.events.clear();
  // The frame just added is already counted, so the first checkpoint is taken at the end of frame
  // checkpointEvery, which must not be zero.
  if (writer_.frames() % replay.checkpointEvery == 0) replay.checkpoints.push_back(StateHash(world()));
}

// Hashes the world as it stands now, so it belongs after the last frame and before shutdown, the
// same moment at which ReplayPlayer::End compares.
Replay ReplayRecorder::Finish() {
  Replay r = replay;
  r.frames = writer_.frames();
  r.inputs = writer_.Finish();
  r.finalHash = StateHash(world());
  return r;
}

// ============================================================================ [player]

void ReplayPlayer::Diverge() noexcept {
  // Keeps the first divergence only. Zero means none, so one found before any step was played is
  // stored as 1.
  if (diverged_ == 0) diverged_ = std::max<std::int64_t>(played_, 1);
  done_ = true;
}

bool ReplayPlayer::Press(const ReplayEvent& e) {
  switch (e.press) {
    case ReplayPress::Button: {
      std::vector<Button*> buttons;
      world().FindObjectsOfType(buttons);
      // A missing button or a refused click returns false, which the callers treat as divergence.
      return e.index < buttons.size() && buttons[e.index]->Click();
    }
    case ReplayPress::Back:
      return PressBack(world());
    case ReplayPress::Confirm:
      return PressConfirm(world());
    case ReplayPress::Pause:
    case ReplayPress::Resume:
      world().SetApplicationPaused(e.press == ReplayPress::Pause);
      return true;
  }
  return false;
}

bool ReplayPlayer::BeforeFrame(double& frameSeconds) {
  // Done on the first call and not at creation, because SetUpReplay fills in the replay after
  // adding the component.
  if (!started_) {
    inputs_ = replay.inputs;
    reader_ = ReplayStepReader(inputs_);
    started_ = true;
  }
  if (done_) return false;
  // Running out of steps ends playback without a verdict; End still compares the number played
  // with the number recorded.
  if (!reader_.Next(step_)) {
    done_ = true;
    return false;
  }
  // Counted before the presses, so a failure in the first step is reported as step 1.
  ++played_;
  // Presses made between frames are repeated here, before the frame runs; those made inside one
  // wait for Update.
  for (const ReplayEvent& e : step_.events)
    if (!e.inFrame && !Press(e)) {
      Diverge();
      return false;
    }
  frameSeconds = step_.frameSeconds;
  return true;
}

void ReplayPlayer::Update() {
  if (done_ || played_ == 0) return;
  // As the autopilot does first in its Update: an advert showing is let play to its end.
  if (replay.watchAdsToEnd)
    if (SimulatedAdNetwork* ads = world().Service<SimulatedAdNetwork>(); ads && ads->showing())
      ads->WatchToEnd();
  for (const ReplayEvent& e : step_.events)
    if (e.inFrame && !Press(e)) {
      Diverge();
      return;
    }
  FloatingJoystick* stick = Joystick(world(), joystick_);
  if (stick && step_.hasStick) stick->SetInput(StickValue(step_.stickX, step_.stickY));
  // A stick present in one run and absent in the other means the scenes differ, even if its value
  // would have been zero.
  if (static_cast<bool>(stick) != step_.hasStick) Diverge();
}

void ReplayPlayer::LateUpdate() {
  if (done_ || played_ == 0) return;
  if (played_ % replay.checkpointEvery != 0) return;
  // With a checkpoint every 600 steps, step 1200 gives 1200 / 600 - 1 = 1, the second stored hash.
  // A hash missing from the list counts as a divergence.
  const auto k = static_cast<std::size_t>(played_ / replay.checkpointEvery) - 1;
  if (k >= replay.checkpoints.size() || replay.checkpoints[k] != StateHash(world())) Diverge();
}

// Call once after the last frame, before shutdown. A run stopped after 500 of 900 steps fails the
// count and is reported as diverged at step 500.
void ReplayPlayer::End() {
  if (diverged_ != 0) return;
  if (played_ != replay.frames || StateHash(world()) != replay.finalHash) Diverge();
  done_ = true;
}

// Final only after End, since until then an unfinished run without a mismatch also reads as
// identical.
std::string ReplayPlayer::Verdict() const {
  return diverged_ ? "replay: diverged at step " + std::to_string(diverged_) : "replay: identical";
}

// ============================================================================ [set-up]

std::string WhyNotPlayable(const Replay& replay, const std::filesystem::path& dataDir) {
  // Compared before the checksum, so a version mismatch is reported without reading the data
  // files.
  if (replay.version != ProgramVersion())
    return "it was recorded by crumble " + replay.version + "; this is crumble " + ProgramVersion();
  if (const std::uint64_t here = DataChecksum(dataDir); here != replay.dataChecksum) {
    char text[96];
    std::snprintf(text, sizeof text, "%016llx, the data here %016llx",
                  static_cast<unsigned long long>(replay.dataChecksum),
                  static_cast<unsigned long long>(here));
    return "it was recorded over other data than " + dataDir.string() + " (checksum " + text + ")";
  }
  return {};
}

// Returns a player owned by the world, or null with error filled in when the game's set-up fails.
ReplayPlayer* SetUpReplay(World& world, const Replay& replay, const std::filesystem::path& dataDir,
                          std::string& error) {
  content::SetupOptions setup;
  setup.dataDir = dataDir;
  setup.seed = replay.seed;
  setup.arena = replay.arena;
  setup.nowUtc = replay.nowUtc;
  // An empty text means the recording holds no value, so the set-up's default stays.
  if (!replay.adFill.empty()) setup.adFill = replay.adFill;
  if (!replay.adLatency.empty()) setup.adLatency = replay.adLatency;
  const content::SetupResult ready = content::SetUpGame(world, setup);
  if (ready.exitCode != 0) {
    error = ready.error;
    return nullptr;
  }
  if (auto* network = world.Service<SimulatedAdNetwork>()) {
    if (replay.adsPlayThrough) network->SetAutoPlay(AdAutoPlay::WatchToEnd);
    network->StopRecordingRequests();
  }
  if (AudioMixer* mixer = AudioMixer::Find(world)) mixer->recording = false;
  // Restored after the set-up and before any frame, so play starts from the recorded profile.
  if (PrefsStore* store = world.Service<PrefsStore>()) RestoreProfile(*store, replay.prefs);
  auto& player = world.CreateObject("ReplayPlayer").AddComponent<ReplayPlayer>();
  world.DontDestroyOnLoad(player.gameObject());
  player.replay = replay;
  return &player;
}

}  // namespace crumble::app
