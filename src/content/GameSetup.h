// GameSetup: the content entry point the app calls once at start-up. It reads and checks every data
// file, installs every platform service the game needs into the World and registers the scenes:
//   index 0  the first scene: the kept singletons, and the splash whose Preloader loads scene 1 after
//            kSplashSeconds
//   index 1  the game scene: the arena, the managers, the camera, the player's character
// Both arenas (hex and path) are read up front so the menu's switch can change the floor at the next
// load; an arena given by name is the only one read and plays at every load.
// Nothing is built or installed when a data file is bad or the save directory cannot be used.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace crumble {
class AddressOpener;
class NotificationPresenter;
class World;
}  // namespace crumble

namespace crumble::content {

struct SetupOptions {
  std::filesystem::path dataDir;  // the game's data/ folder
  std::filesystem::path saveDir;  // empty: in-memory prefs store, analytics kept in memory
  std::uint64_t seed = 1;
  // Given (from --arena), this arena plays for the whole run; empty: the menu's switch picks at each
  // load of the game scene from the stored choice (ArenaChoice.h), hex when none.
  std::string arena;
  std::optional<bool> reachable;         // force the reachability answer (else the settings' "reachable")
  std::string nowUtc;                    // empty: the system clock; else the clock starts there
  std::optional<std::string> adFill;     // --ad-fill, checked as the settings file is
  std::optional<std::string> adLatency;  // --ad-latency
  // Where addresses go and how a notification that comes due is shown: the front end's own (the
  // desktop's xdg-open and notification service, the browser page's new tab and Notification API).
  // Unset: addresses are only logged and notifications kept, as headless.
  std::function<std::unique_ptr<AddressOpener>()> addressOpener;
  std::function<std::unique_ptr<NotificationPresenter>()> notificationPresenter;
  bool debug = false;  // the developers' labels show (the bots' profile name)
  // False for a run nobody hears (the simulator): no clip is synthesised and every sound plays as
  // nothing (SoundBank::Silent). Nothing the game decides depends on a clip.
  bool sounds = true;
};
struct SetupResult {
  int exitCode = 0;
  std::string error;
};  // 0 ok; 2 bad data or save directory

// Installs every platform service the game needs into `world` (prefs store — SqlitePrefsStore in
// saveDir, or MemoryPrefsStore when saveDir is empty —, analytics sinks writing saveDir/analytics.jsonl,
// reachability, physics, tweens, audio mixer, the clock, the application identity, the address
// opener, the notification scheduler, the ad network, the synthesised clips) and registers the
// scenes (index 1: the game scene; index 0: a first scene that holds the kept singletons and a splash,
// and loads scene 1 after kSplashSeconds). Reads and checks every data file and data/settings.json (with
// CRUMBLE_* overrides) first. The World's random generator is seeded with options.seed. Call once per World,
// before any frame. An AudioMixer already installed (the desktop's, driven by the sound device) is kept.
[[nodiscard]] SetupResult SetUpGame(World& world, const SetupOptions& options);

// How often, in real time, the store tries again to write what the disk refused.
inline constexpr std::chrono::seconds kPrefsRetryInterval{3};

inline constexpr int kFirstScene = 0;
inline constexpr int kGameScene = 1;

}  // namespace crumble::content
