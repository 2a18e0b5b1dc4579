#include "content/GameSetup.h"

#include "platform/ui/UiKeys.h"

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "content/AdsSetup.h"
#include "content/ArenaChoice.h"
#include "content/Bodies.h"
#include "content/DataReader.h"
#include "content/GameScene.h"
#include "content/PathArenaContent.h"
#include "content/ProgressionContent.h"
#include "content/RoundContent.h"
#include "content/SceneryContent.h"
#include "content/Settings.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/ApplicationIdentity.h"
#include "platform/services/Clock.h"
#include "platform/services/LocalAnalyticsServices.h"
#include "platform/services/NotificationScheduler.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/tween/Tweens.h"

namespace crumble::content {
namespace {

// The stamp that names a damaged preference file set aside: the given start moment, else now.
std::string StampNow(const std::string& nowUtc) {
  if (!nowUtc.empty())
    if (auto parsed = ParseUtc(nowUtc)) return FormatUtcCompact(*parsed);
  return FormatUtcCompact(
      std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
}

// The analytics sinks: one JSON line per call, into saveDir/analytics.jsonl (or memory).
void InstallAnalytics(World& world, const SetupOptions& options, const Settings& settings) {
  const std::filesystem::path file =
      options.saveDir.empty() ? std::filesystem::path() : options.saveDir / "analytics.jsonl";
  JsonlSink& sink = world.AddService(std::make_unique<JsonlSink>(file));
  world.AddService<EngineAnalytics>(std::make_unique<LocalEngineAnalytics>(sink));
  world.AddService<AppStatistics>(std::make_unique<LocalAppStatistics>(sink));
  world.AddService<SocialSdk>(std::make_unique<LocalSocialSdk>(sink, world));
  std::optional<bool> reachable = options.reachable;
  if (!reachable && settings.reachable != "auto") reachable = settings.reachable == "on";
  world.AddService<NetworkReachability>(std::make_unique<LocalReachability>(reachable));
}

// The clock, who the app is, where addresses go and the local notification scheduler.
void InstallReengagement(World& world, const SetupOptions& options, const Settings& settings) {
  Clock& clock = world.AddService<Clock>(std::make_unique<GameClock>(world.time(), ParseUtc(options.nowUtc)));
  // Escape, Back and Enter reach the game's screens through it (PanelKeys); the front ends raise them.
  if (!world.Service<UiKeys>()) world.AddService<UiKeys>(std::make_unique<UiKeys>());
  world.AddService<ApplicationIdentity>(std::make_unique<FixedApplicationIdentity>(settings.applicationId));
  if (options.addressOpener)
    world.AddService<AddressOpener>(options.addressOpener());
  else
    world.AddService<AddressOpener>(std::make_unique<LoggingAddressOpener>());
  NotificationPresenter* presenter = nullptr;
  if (options.notificationPresenter)
    presenter = &world.AddService<NotificationPresenter>(options.notificationPresenter());
  auto scheduler = std::make_unique<SqliteNotificationScheduler>(
      options.saveDir.empty() ? std::filesystem::path{} : NotificationsFile(options.saveDir), clock,
      presenter);
  SqliteNotificationScheduler* raw = scheduler.get();
  world.AddService<NotificationScheduler>(std::move(scheduler));
  world.AddStageCallback(Stage::Services, [raw] { raw->DeliverDue(); });
}

}  // namespace

SetupResult SetUpGame(World& world, const SetupOptions& options) {
  // Everything is read and checked before anything is installed. The parts every arena shares are
  // read once; each arena gets its own content around them.
  const bool fixed = !options.arena.empty();
  const std::vector<std::string> names =
      fixed ? std::vector<std::string>{options.arena}
            : std::vector<std::string>{std::string(kHexArena), std::string(kPathArena)};
  std::map<std::string, std::shared_ptr<SceneContent>> arenas;
  try {
    for (const std::string& name : names) {
      auto content = std::make_shared<SceneContent>();
      content->data = LoadGameData(options.dataDir, name);
      content->arenaName = name;
      content->arenaFixed = fixed;
      content->debug = options.debug;
      arenas.emplace(name, std::move(content));
    }
    const SceneContent& first = *arenas.at(names.front());
    auto bots = std::make_shared<BotsData>(LoadBotsData(options.dataDir));
    auto progression = std::make_shared<ProgressionData>(LoadProgression(options.dataDir, &first.data.looks));
    auto scenery = std::make_shared<SceneryData>(LoadScenery(options.dataDir));
    for (auto& [name, content] : arenas) {
      content->bots = bots;
      content->progression = progression;
      content->scenery = scenery;
      if (auto grid = LoadPathGrid(options.dataDir, name, content->data.arena))
        content->pathGrid = std::make_shared<PathGridData>(std::move(*grid));
    }
  } catch (const DataError& e) {
    return {2, e.what()};
  }
  const CharacterLooks characters = MakeCharacterLooks(arenas.at(names.front())->data.looks);
  for (auto& [name, content] : arenas) {
    content->arena = MakeArenaLooks(content->data.arena);
    content->characters = characters;
    content->sounds = options.sounds ? &SoundBank::Shared : &SoundBank::Silent;
  }
#ifdef __EMSCRIPTEN__
  // The page's one thread makes the sounds a clip a frame from the second frame on, while the splash
  // shows, so that the game scene does not wait for them all at once (and the first frame for none).
  world.AddStageCallback(Stage::Services, [frame = 0]() mutable {
    if (++frame > 1) (void)SoundBank::MakeNextClip();
  });
#endif
  SceneContent& content = *arenas.at(names.front());

  SettingsResult loaded = LoadSettings(options.dataDir / "settings.json", ProcessEnvironment());
  if (!loaded.ok()) return {2, loaded.error};
  Settings& settings = loaded.settings;
  if (options.adFill)
    if (std::string e = OverrideSetting(settings, "ad_fill", *options.adFill, "--ad-fill"); !e.empty())
      return {2, e};
  if (options.adLatency)
    if (std::string e = OverrideSetting(settings, "ad_latency_s", *options.adLatency, "--ad-latency");
        !e.empty())
      return {2, e};
  const AdAccount account = AdAccountFrom(settings);
  for (auto& entry : arenas) entry.second->adAccount = account;

  if (options.saveDir.empty()) {
    world.AddService<PrefsStore>(std::make_unique<MemoryPrefsStore>());
  } else {
    SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(options.saveDir, StampNow(options.nowUtc));
    if (!opened.store) return {2, opened.error};
    PrefsStore& store = world.AddService<PrefsStore>(std::move(opened.store));
    // What the disk refused is tried again every few seconds of real time, changes or not.
    auto lastTry = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    world.AddStageCallback(Stage::Services, [&store, lastTry] {
      if (store.PendingChanges() == 0) return;
      const auto now = std::chrono::steady_clock::now();
      if (now - *lastTry < kPrefsRetryInterval) return;
      *lastTry = now;
      store.RetryPending();
    });
  }
  InstallAnalytics(world, options, settings);
  InstallReengagement(world, options, settings);
  InstallAdServices(world, settings);

  world.random().Seed(options.seed);
  world.SetFixedDeltaTime(content.data.tuning.fixedDeltaTime);
  InstallPhysics(world, content.data.arena);
  Tweens::Install(world);
  // A front end that drives the sound device installs its own mixer first; headless runs follow the clock.
  if (!AudioMixer::Find(world)) AudioMixer::Install(world, AudioDrive::WorldClock);

  std::map<std::string, std::shared_ptr<const SceneContent>> shared(arenas.begin(), arenas.end());
  std::shared_ptr<const SceneContent> firstArena = shared.at(names.front());
  world.RegisterScene(kFirstScene, [firstArena](World& w) { BuildFirstScene(w, firstArena); });
  // The arena is picked at every load, so the menu's switch shows its floor at the next one.
  world.RegisterScene(kGameScene, [shared, firstArena, fixed](World& w) {
    auto pick = firstArena;
    if (!fixed)
      if (const PrefsStore* store = w.Service<PrefsStore>())
        if (auto it = shared.find(ChosenArena(*store, kHexArena)); it != shared.end()) pick = it->second;
    BuildGameScene(w, pick);
  });
  return {};
}

}  // namespace crumble::content
