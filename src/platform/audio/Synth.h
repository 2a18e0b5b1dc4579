// Synth: building blocks for procedural sounds — oscillators, an ADSR envelope, pitch sweeps, a
// low-pass filter and mixing — rendered into mono sample buffers that become AudioClips.
//
//   std::vector<float> buffer;
//   AddTone(buffer, {.wave = Waveform::Square, .startHz = 220, .endHz = 660, .seconds = 0.12f});
//   AddTone(buffer, {.wave = Waveform::Noise, .startHz = 4000, .seconds = 0.05f, .gain = 0.2f}, 0.1f);
//   auto jump = MakeClip("jump", std::move(buffer));
//
// Units: seconds, hertz, gains as linear factors; buffers are mono floats at kAudioSampleRate.
// Everything is deterministic: noise comes from the tone's own seed, never from a clock.
// Not here: the game's sounds themselves, effects beyond the one filter, real-time synthesis.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace crumble {

enum class Waveform : std::uint8_t {
  Sine,
  Square,  // high for `duty` of each period
  Triangle,
  Saw,
  Noise,  // a new random level every period: a hiss at high frequencies, a rumble at low ones
};

enum class Sweep : std::uint8_t {
  Linear,       // frequency moves by equal hertz each second
  Exponential,  // by equal musical intervals each second (sounds even to the ear)
};

// Attack to full level, decay to the sustain level, hold it while the note is held, then release.
struct Envelope {
  float attack = 0.005f;  // seconds from 0 to 1
  float decay = 0.05f;    // seconds from 1 to `sustain`
  float sustain = 0.7f;   // level, 0 to 1
  float release = 0.08f;  // seconds from the level at release to 0

  // The level `t` seconds after the note began, for a note held `held` seconds.
  [[nodiscard]] float At(float t, float held) const noexcept;
};

struct Tone {
  Waveform wave = Waveform::Sine;
  float startHz = 440.0f;
  float endHz = 0.0f;  // 0: the same as startHz (no sweep)
  Sweep sweep = Sweep::Exponential;
  float seconds = 0.2f;  // how long the note is held; the envelope's release follows
  Envelope envelope;
  float gain = 0.5f;
  float duty = 0.5f;          // Square only
  std::uint32_t seed = 1;     // Noise only
  float vibratoHz = 0.0f;     // frequency wobble rate; 0: none
  float vibratoDepth = 0.0f;  // as a fraction of the frequency (0.02: two percent)

  // Held time plus release: how long the tone sounds.
  [[nodiscard]] float length() const noexcept { return seconds + envelope.release; }
};

// One oscillator sample at `phase` (cycles, 0 to 1) for the waveforms other than Noise, in [-1, 1].
[[nodiscard]] float Oscillate(Waveform wave, float phase, float duty = 0.5f) noexcept;
// The frequency `t` seconds into a sweep of `seconds` from `startHz` to `endHz`.
[[nodiscard]] float SweepAt(Sweep sweep, float startHz, float endHz, float t, float seconds) noexcept;

// The number of frames in `seconds`, rounded to the nearest frame.
[[nodiscard]] std::size_t FramesFor(float seconds) noexcept;
// Adds the tone to `buffer` from `atSeconds` on, growing the buffer when it is too short.
void AddTone(std::vector<float>& buffer, const Tone& tone, float atSeconds = 0.0f);
// Adds `other` × gain to `buffer` from `atSeconds` on, growing it when needed.
void AddBuffer(std::vector<float>& buffer, std::span<const float> other, float atSeconds = 0.0f,
               float gain = 1.0f);
// A one-pole low-pass filter: softens what lies above `cutoffHz`.
void LowPass(std::vector<float>& buffer, float cutoffHz) noexcept;
// Scales the buffer so that its loudest sample is `peak` (nothing for a silent buffer).
void Normalize(std::vector<float>& buffer, float peak = 0.9f) noexcept;
// Short fades in and out (`seconds` each) so a loop or a cut start does not click.
void FadeEdges(std::vector<float>& buffer, float seconds = 0.005f) noexcept;
// A mono clip of the buffer, samples cut to [-1, 1].
[[nodiscard]] std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> buffer);

}  // namespace crumble
