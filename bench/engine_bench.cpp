// Frame cost of the runtime itself: many idle components, many ticking ones, many waiting sequences.
//
//   build/default/bench/bench_engine
// Counters: ns_per_component (per component per frame), ns_per_sequence (per resumed or waiting
// sequence per frame).
#include <benchmark/benchmark.h>

#include "platform/engine/World.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Idle : Component {};
struct Ticking : Component {
  void Update() override { benchmark::DoNotOptimize(this); }
};

template <class C>
void FrameWithComponents(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) world.CreateObject("o").AddComponent<C>();
  world.Frame(kFrame);  // Start
  for (auto _ : state) world.Frame(kFrame);
  // Seconds per (component x frame), shown in ns.
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameIdleComponents(benchmark::State& state) {
  FrameWithComponents<Idle>(state);
}
void BM_FrameTickingComponents(benchmark::State& state) {
  FrameWithComponents<Ticking>(state);
}
BENCHMARK(BM_FrameIdleComponents)->Arg(10000);
BENCHMARK(BM_FrameTickingComponents)->Arg(10000);

struct Sleeper : Component {
  Sequence Loop(double wait) {
    for (;;) co_await Wait(wait);
  }
};

// 1,000 sequences, each waiting `wait` game seconds in a loop. Arg 0: every sequence resumes every
// frame (ns_per_sequence is the cost of one resume); arg 1: they wait (the cost of holding them).
void BM_FrameSequences(benchmark::State& state) {
  const double wait = state.range(0) == 0 ? 0.0 : 1e9;
  World world;
  for (int i = 0; i < 1000; ++i) {
    auto& s = world.CreateObject("s").AddComponent<Sleeper>();
    s.StartSequence(s.Loop(wait));
  }
  for (auto _ : state) world.Frame(kFrame);
  state.counters["ns_per_sequence"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameSequences)->ArgName("waiting")->Arg(0)->Arg(1);

}  // namespace
}  // namespace crumble

BENCHMARK_MAIN();
