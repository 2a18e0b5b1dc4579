// Fuzzes the saved profile as the game reads it back: a store pre-filled with fuzzer-chosen values
// for the profile's keys, then the game scene loaded and shown for two thirds of a second, so that the
// game manager, the characters and the menu have read and shown every value; then a round starts and
// ends (won or lost), so the values are also counted on and written back.
// Input: one part per key, in the order of kKeys, then the ending ("w" wins, anything else loses),
// separated by lines "%%". A value is "i<decimal>" (clamped to 32 bits), "s<bytes>", or anything
// else for a missing key. Holds the game to: any stored value, of either kind, any length and any
// bytes, plays without a crash or a sanitizer report; the game manager shows a short printable name
// and an integer amount of money as they were stored, and never an empty name.
#include <array>
#include <string>
#include <string_view>

#include "content/GameSetup.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/GameManager.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"

using namespace crumble;

namespace {
constexpr std::array<std::string_view, 7> kKeys = {"PlayerName",      "Money",    "Rank",   "SessionsCount",
                                                   "currentSkinName", "SoundsOn", "NamesOn"};
constexpr double kFrame = 1.0 / 60.0;
// The menu shows the profile 0.5 s after the scene loads; a second of frames covers it and the
// first of the end-of-round screens, and keeps a run short (the sanitizer build replays every seed).
constexpr int kFrames = 40;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), kKeys.size() + 1);
  World world(1);
  const World::Scope current(world);  // the checks below call the game between frames
  content::SetupOptions options;
  options.dataDir = fuzz::SourceData();  // saveDir stays empty: an in-memory store, nothing on disk
  options.reachable = false;
  const content::SetupResult ready = content::SetUpGame(world, options);
  if (ready.exitCode != 0) fuzz::Broken("the shipped data does not set up: " + ready.error);
  PrefsStore& prefs = *world.Service<PrefsStore>();
  std::array<fuzz::StoredValue, kKeys.size()> values;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    values[i] = fuzz::ReadStoredValue(parts[i]);
    if (values[i].kind == fuzz::StoredValue::Kind::Int) prefs.SetInt(kKeys[i], values[i].number);
    if (values[i].kind == fuzz::StoredValue::Kind::String) prefs.SetString(kKeys[i], values[i].text);
  }
  world.LoadSceneNow(content::kGameScene);
  for (int i = 0; i < kFrames; ++i) world.Frame(kFrame);

  GameManager* gm = world.Instance<GameManager>();
  if (!gm) fuzz::Broken("the game scene has no GameManager");
  // A short printable name is shown as stored; any other may be shown cleaned up, but never empty.
  const fuzz::StoredValue& name = values[0];
  const bool plainName = name.kind == fuzz::StoredValue::Kind::String && !name.text.empty() &&
                         name.text.size() <= 8 &&
                         name.text.find_first_not_of(
                             " !#$%&()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                             "[]^_abcdefghijklmnopqrstuvwxyz{|}~") == std::string::npos;
  if (gm->PlayerName().empty()) fuzz::Broken("the game manager shows an empty name");
  if (plainName && gm->PlayerName() != name.text) fuzz::Broken("the game manager shows another name");
  if (name.kind == fuzz::StoredValue::Kind::None && gm->PlayerName() != "Player")
    fuzz::Broken("without a stored name the game manager does not show \"Player\"");
  const fuzz::StoredValue& money = values[1];
  if (money.kind != fuzz::StoredValue::Kind::String &&
      gm->Money() != (money.kind == fuzz::StoredValue::Kind::Int ? money.number : 0))
    fuzz::Broken("the game manager read other money");

  gm->GameStart();
  for (int i = 0; i < kFrames; ++i) world.Frame(kFrame);
  if (GameManager* still = world.Instance<GameManager>()) {
    if (parts[kKeys.size()] == "w")
      still->OnWin();
    else
      still->OnDeath();
  }
  for (int i = 0; i < 2 * kFrames; ++i) world.Frame(kFrame);
  world.Shutdown();
  return 0;
}
