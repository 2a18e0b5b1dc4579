// Frame cost of a round in play, headless: the game scene with its 20 bots searching the floor every
// frame, the player steered by the autopilot, crumbling tiles, physics and the screens. Rounds follow
// one another (the autopilot presses Continue), so the figure averages whole rounds: countdown, play
// and end panel.
//
//   build/default/bench/bench_round
// Time is per frame of 1/60 s; frames_per_second_of_play is how many such frames one real second runs.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Autopilot.h"
#include "content/GameScene.h"
#include "content/GameSetup.h"
#include "content/Looks.h"
#include "content/RoundContent.h"
#include "content/SoundBank.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"

namespace crumble::content {
namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_AutoplayedRoundFrame(benchmark::State& state) {
  World world(7);
  SetupOptions options;
  options.dataDir = CRUMBLE_SOURCE_DIR "/data";
  if (SetUpGame(world, options).exitCode != 0) {
    state.SkipWithError("the game's data did not load");
    return;
  }
  if (AudioMixer* mixer = AudioMixer::Find(world)) mixer->recording = false;
  auto content = std::make_shared<SceneContent>();
  content->data = LoadGameData(options.dataDir, "hex");
  content->arena = MakeArenaLooks(content->data.arena);
  content->characters = MakeCharacterLooks(content->data.looks);
  content->sounds = &SoundBank::Shared;
  const BotsData bots = LoadBotsData(options.dataDir);
  std::shared_ptr<const SceneContent> shared = content;
  world.RegisterScene(kGameScene, [shared, bots](World& w) {
    BuildGameScene(w, shared);
    AddGameRound(w, *shared, MakeTemplates(shared), bots);
  });
  world.CreateObject("Autopilot").AddComponent<Autopilot>().hexMask = 1u << kHexLayer;
  world.LoadSceneNow(kFirstScene);
  for (int i = 0; i < 600; ++i) world.Frame(kFrame);  // into the first round's play
  for (auto _ : state) world.Frame(kFrame);
  state.counters["frames_per_second_of_play"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayedRoundFrame)->MinTime(2.0);

}  // namespace
}  // namespace crumble::content

BENCHMARK_MAIN();
