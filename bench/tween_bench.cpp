// Cost of advancing running tweens, one frame at a time.
//
//   build/default/bench/bench_tween
// Counter: ns_per_tween (per running tween per frame, the frame's own fixed cost included).
#include <benchmark/benchmark.h>

#include "platform/engine/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_AdvanceTweens(benchmark::State& state) {
  World world;
  Tweens& tweens = Tweens::Install(world);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n / 2; ++i) {
    GameObject& o = world.CreateObject("o");
    tweens.Scale(o.transform(), 2.0f, 1e9f);
    tweens.Fade(o.AddComponent<Image>(), 0.0f, 1e9f, {.clock = TweenClock::Real});
  }
  for (auto _ : state) world.Frame(kFrame);
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AdvanceTweens)->Arg(1000);

}  // namespace
}  // namespace crumble

BENCHMARK_MAIN();
