#include "content/GameSetup.h"

#include <chrono>
#include <memory>

#include "content/AdsSetup.h"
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
#include "platform/services/DesktopNotifier.h"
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
  world.AddService<ApplicationIdentity>(std::make_unique<FixedApplicationIdentity>(settings.applicationId));
  if (options.desktop)
    world.AddService<AddressOpener>(std::make_unique<XdgAddressOpener>());
  else
    world.AddService<AddressOpener>(std::make_unique<LoggingAddressOpener>());
  NotificationPresenter* presenter = nullptr;
  if (options.desktop)
    presenter = &world.AddService<NotificationPresenter>(std::make_unique<DesktopNotifier>("Crumble"));
  auto scheduler = std::make_unique<SqliteNotificationScheduler>(
      options.saveDir.empty() ? std::filesystem::path{} : NotificationsFile(options.saveDir), clock,
      presenter);
  SqliteNotificationScheduler* raw = scheduler.get();
  world.AddService<NotificationScheduler>(std::move(scheduler));
  world.AddStageCallback(Stage::Services, [raw] { raw->DeliverDue(); });
}

}  // namespace

SetupResult SetUpGame(World& world, const SetupOptions& options) {
  // Everything is read and checked before anything is installed.
  auto content = std::make_shared<SceneContent>();
  try {
    content->data = LoadGameData(options.dataDir, options.arena);
    content->bots = std::make_shared<BotsData>(LoadBotsData(options.dataDir));
    content->progression =
        std::make_shared<ProgressionData>(LoadProgression(options.dataDir, &content->data.looks));
    content->scenery = std::make_shared<SceneryData>(LoadScenery(options.dataDir));
    if (auto grid = LoadPathGrid(options.dataDir, options.arena, content->data.arena))
      content->pathGrid = std::make_shared<PathGridData>(std::move(*grid));
  } catch (const DataError& e) {
    return {2, e.what()};
  }
  content->arena = MakeArenaLooks(content->data.arena);
  content->characters = MakeCharacterLooks(content->data.looks);
  content->sounds = &SoundBank::Shared();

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
  content->adAccount = AdAccountFrom(settings);

  if (options.saveDir.empty()) {
    world.AddService<PrefsStore>(std::make_unique<MemoryPrefsStore>());
  } else {
    SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(options.saveDir, StampNow(options.nowUtc));
    if (!opened.store) return {2, opened.error};
    world.AddService<PrefsStore>(std::move(opened.store));
  }
  InstallAnalytics(world, options, settings);
  InstallReengagement(world, options, settings);
  InstallAdServices(world, settings);

  world.random().Seed(options.seed);
  world.SetFixedDeltaTime(content->data.tuning.fixedDeltaTime);
  InstallPhysics(world, content->data.arena);
  Tweens::Install(world);
  // A front end that drives the sound device installs its own mixer first; headless runs follow the clock.
  if (!AudioMixer::Find(world)) AudioMixer::Install(world, AudioDrive::WorldClock);

  std::shared_ptr<const SceneContent> shared = content;
  world.RegisterScene(kFirstScene, [shared](World& w) { BuildFirstScene(w, shared); });
  world.RegisterScene(kGameScene, [shared](World& w) { BuildGameScene(w, shared); });
  return {};
}

}  // namespace crumble::content
