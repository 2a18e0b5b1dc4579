// Cost of mixing voices for the audio device.
//
//   build/default/bench/bench_audio
// Counter: ns_per_voice_frame (per playing voice per stereo frame); a 44.1 kHz device needs
// 44100 frames a second, so 32 voices at 1 ns each cost about 1.4 ms of every second.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {

void BM_MixVoices(benchmark::State& state) {
  World world;
  AudioMixer& mixer = AudioMixer::Install(world, AudioDrive::Device);
  const int voices = static_cast<int>(state.range(0));
  const auto mono = AudioClip::FromFloat("mono", 1, std::vector<float>(44100, 0.01f));
  const auto stereo = AudioClip::FromFloat("stereo", 2, std::vector<float>(2 * 44100, 0.01f));
  for (int i = 0; i < voices; ++i) {
    AudioSource& s = world.CreateObject("s").AddComponent<AudioSource>();
    s.clip = i % 2 ? stereo : mono;
    s.loop = true;
    s.Play();
  }
  constexpr std::size_t kFrames = 1024;  // a typical device buffer
  std::vector<float> out(2 * kFrames);
  for (auto _ : state) {
    mixer.Mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns_per_voice_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * voices * kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixVoices)->Arg(32);

}  // namespace
}  // namespace crumble

BENCHMARK_MAIN();
