#include "content/GameSetup.h"

#include <chrono>
#include <memory>

#include "content/Bodies.h"
#include "content/DataReader.h"
#include "content/GameScene.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"
#include "platform/services/Clock.h"
#include "platform/services/LocalAnalyticsServices.h"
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
void InstallAnalytics(World& world, const SetupOptions& options) {
  const std::filesystem::path file =
      options.saveDir.empty() ? std::filesystem::path() : options.saveDir / "analytics.jsonl";
  JsonlSink& sink = world.AddService(std::make_unique<JsonlSink>(file));
  world.AddService<EngineAnalytics>(std::make_unique<LocalEngineAnalytics>(sink));
  world.AddService<AppStatistics>(std::make_unique<LocalAppStatistics>(sink));
  world.AddService<SocialSdk>(std::make_unique<LocalSocialSdk>(sink, world));
  world.AddService<NetworkReachability>(std::make_unique<LocalReachability>(options.reachable));
}

}  // namespace

SetupResult SetUpGame(World& world, const SetupOptions& options) {
  // Everything is read and checked before anything is installed.
  auto content = std::make_shared<SceneContent>();
  try {
    content->data = LoadGameData(options.dataDir, options.arena);
  } catch (const DataError& e) {
    return {2, e.what()};
  }
  content->arena = MakeArenaLooks(content->data.arena);
  content->characters = MakeCharacterLooks(content->data.looks);
  content->sounds = &SoundBank::Shared();

  if (options.saveDir.empty()) {
    world.AddService<PrefsStore>(std::make_unique<MemoryPrefsStore>());
  } else {
    SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(options.saveDir, StampNow(options.nowUtc));
    if (!opened.store) return {2, opened.error};
    world.AddService<PrefsStore>(std::move(opened.store));
  }
  InstallAnalytics(world, options);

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
