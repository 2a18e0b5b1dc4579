/*
 * Renders sounds into mono float buffers by addition: each tone or buffer is summed onto what is
 * already there, so layers may overlap and their sum may pass full scale until Normalize or
 * MakeClip brings it back. AddTone ties the pieces together, asking for each sample the swept
 * frequency, the waveform at the running phase and the envelope's level. Filtering, normalising
 * and fading rework the whole buffer in place, so they belong after the layers they should affect.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace crumble {
namespace {

constexpr float kRate = static_cast<float>(kAudioSampleRate);

// xorshift32: tiny, fast and the same everywhere, so a seed always gives the same hiss.
float NextNoise(std::uint32_t& state) noexcept {
  // The state must not be zero: zero maps to itself, and the noise would stay at one level for
  // ever.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  // Dividing by 2^31 gives 0 to 2, and the subtraction centres it on zero.
  return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

}  // namespace

float Envelope::At(float t, float held) const noexcept {
  auto attackDecay = [this](float s) {
    // A zero attack or decay fails its own test, so neither division can be by zero.
    if (s < attack) return s / attack;
    if (s < attack + decay) return 1.0f - (1.0f - sustain) * (s - attack) / decay;
    return sustain;
  };
  if (t < 0.0f) return 0.0f;
  if (t < held) return attackDecay(t);
  if (release <= 0.0f || t >= held + release) return 0.0f;
  // The release falls from the level reached at `held`, not from `sustain`: with a 0.1 s attack
  // and a note held 0.05 s it starts at 0.5.
  return attackDecay(held) * (1.0f - (t - held) / release);
}

float Oscillate(Waveform wave, float phase, float duty) noexcept {
  // Keeps only the fraction of a cycle, for negative phases too: -0.25 becomes 0.75.
  phase -= std::floor(phase);
  switch (wave) {
    case Waveform::Sine:
      return std::sin(2.0f * std::numbers::pi_v<float> * phase);
    case Waveform::Square:
      return phase < duty ? 1.0f : -1.0f;
    case Waveform::Triangle:
      return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case Waveform::Saw:
      return 2.0f * phase - 1.0f;
    case Waveform::Noise:
      return 0.0f;  // stateful: AddTone draws it
  }
  return 0.0f;
}

float SweepAt(Sweep sweep, float startHz, float endHz, float t, float seconds) noexcept {
  if (seconds <= 0.0f || startHz == endHz) return startHz;
  const float u = std::clamp(t / seconds, 0.0f, 1.0f);
  // Equal ratios need both ends above zero; otherwise the sweep is linear. From 220 to 880 Hz the
  // halfway point is 440 here and 550 in the linear case.
  if (sweep == Sweep::Exponential && startHz > 0.0f && endHz > 0.0f)
    return startHz * std::pow(endHz / startHz, u);
  return startHz + (endHz - startHz) * u;
}

std::size_t FramesFor(float seconds) noexcept {
  return seconds <= 0.0f ? 0 : static_cast<std::size_t>(std::lround(seconds * kRate));
}

void AddTone(std::vector<float>& buffer, const Tone& tone, float atSeconds) {
  const std::size_t start = FramesFor(atSeconds);
  const std::size_t count = FramesFor(tone.length());
  if (buffer.size() < start + count) buffer.resize(start + count, 0.0f);
  const float endHz = tone.endHz > 0.0f ? tone.endHz : tone.startHz;
  // Seed 0 would lock the generator at zero, so it plays as seed 1.
  std::uint32_t noise = tone.seed ? tone.seed : 1u;
  float level = NextNoise(noise);
  // The phase is summed sample by sample, so a sweeping pitch never jumps.
  double phase = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // SweepAt clamps its time, so the pitch stays at `endHz` through the release.
    float hz = SweepAt(tone.sweep, tone.startHz, endHz, t, tone.seconds);
    if (tone.vibratoHz > 0.0f)
      hz *= 1.0f + tone.vibratoDepth * std::sin(2.0f * std::numbers::pi_v<float> * tone.vibratoHz * t);
    float sample;
    if (tone.wave == Waveform::Noise) {
      sample = level;
    } else {
      sample = Oscillate(tone.wave, static_cast<float>(phase), tone.duty);
    }
    // For noise the phase only times the next random level: 4000 Hz draws about 4000 levels a
    // second.
    phase += hz / kRate;
    if (phase >= 1.0) {
      phase -= std::floor(phase);
      if (tone.wave == Waveform::Noise) level = NextNoise(noise);
    }
    buffer[start + i] += sample * tone.gain * tone.envelope.At(t, tone.seconds);
  }
}

void AddBuffer(std::vector<float>& buffer, std::span<const float> other, float atSeconds, float gain) {
  const std::size_t start = FramesFor(atSeconds);
  if (buffer.size() < start + other.size()) buffer.resize(start + other.size(), 0.0f);
  for (std::size_t i = 0; i < other.size(); ++i) buffer[start + i] += other[i] * gain;
}

void LowPass(std::vector<float>& buffer, float cutoffHz) noexcept {
  if (cutoffHz <= 0.0f) return;
  // The usual RC smoothing factor for a one-pole filter at this cut-off.
  const float rc = 1.0f / (2.0f * std::numbers::pi_v<float> * cutoffHz);
  const float dt = 1.0f / kRate;
  // Lies between 0 and 1 for any positive cut-off, so `y` moves towards the input without
  // overshooting; a higher cut-off brings it nearer 1.
  const float alpha = dt / (rc + dt);
  float y = 0.0f;
  for (float& x : buffer) {
    y += alpha * (x - y);
    x = y;
  }
}

void Normalize(std::vector<float>& buffer, float peak) noexcept {
  float loudest = 0.0f;
  for (float x : buffer) loudest = std::max(loudest, std::fabs(x));
  // A silent or empty buffer has no peak to divide by.
  if (loudest <= 0.0f) return;
  const float k = peak / loudest;
  for (float& x : buffer) x *= k;
}

void FadeEdges(std::vector<float>& buffer, float seconds) noexcept {
  // Capped at half the buffer, so the two fades never overlap in a very short sound.
  const std::size_t n = std::min(FramesFor(seconds), buffer.size() / 2);
  for (std::size_t i = 0; i < n; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(n);
    buffer[i] *= k;
    buffer[buffer.size() - 1 - i] *= k;
  }
}

std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> buffer) {
  // Clamping flattens whatever passes full scale; call Normalize first to keep the wave's shape.
  for (float& x : buffer) x = std::clamp(x, -1.0f, 1.0f);
  return AudioClip::FromFloat(std::move(name), 1, std::move(buffer));
}

}  // namespace crumble
