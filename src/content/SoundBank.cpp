/*
 * Synthesises the game's clips from layered tones and noise and hands out one shared set of them.
 * Each maker fills its own buffer with AddTone, whose last argument delays a layer, then sets the
 * peak level and wraps the samples in a named clip. Make runs the makers side by side and gathers
 * their results into a bank. Under Emscripten the shared bank is instead filled from a table, one
 * clip per call, on the single thread; elsewhere Prepare launches Make once and Shared waits on
 * its future.
 */
#include "content/SoundBank.h"

#include <cmath>
#include <cstddef>
#include <future>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/audio/Synth.h"

namespace crumble::content {
namespace {

using Buffer = std::vector<float>;

// Equal temperament: 12 semitones double the frequency, and negative steps go down. Note(3) is 440
// * 2^(3/12), about 523.3 Hz; Note(-9) is about 261.6 Hz.
float Note(int semitonesFromA4) {
  return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

// The 3 ms attack is the same for each caller, which gives these sounds their struck onset. Sounds
// that must swell in, such as the voice in Shout or the whoosh in PlatformDissapear, write out
// their envelope instead.
Envelope Pluck(float decay = 0.08f, float sustain = 0.3f, float release = 0.06f) {
  return {.attack = 0.003f, .decay = decay, .sustain = sustain, .release = release};
}

// Takes the buffer by value so that callers can move theirs in. Makers that filter do so before
// this call, because a filter changes the level and would undo the peak set here. The fades come
// after the scaling and bring the ends down, so that a clip does not start or stop with a click.
std::shared_ptr<AudioClip> Finish(const char* name, Buffer b, float peak = 0.85f) {
  Normalize(b, peak);
  FadeEdges(b, 0.003f);
  return MakeClip(name, std::move(b));
}

// Three layers: a falling noise burst, a low triangle thud under it, and a brief brighter burst
// 0.05 s in, while the first two still sound. The noise seeds are fixed, which keeps the samples
// the same from run to run.
std::shared_ptr<AudioClip> Crumble() {
  Buffer b;
  AddTone(b, {.wave = Waveform::Noise,
              .startHz = 2600,
              .endHz = 700,
              .seconds = 0.09f,
              .envelope = Pluck(0.05f, 0.4f, 0.07f),
              .gain = 0.5f,
              .seed = 7});
  AddTone(b, {.wave = Waveform::Triangle,
              .startHz = 210,
              .endHz = 95,
              .seconds = 0.08f,
              .envelope = Pluck(0.05f, 0.5f, 0.05f),
              .gain = 0.6f});
  AddTone(b,
          {.wave = Waveform::Noise,
           .startHz = 5000,
           .seconds = 0.03f,
           .envelope = Pluck(0.02f, 0.2f, 0.03f),
           .gain = 0.25f,
           .seed = 11},
          0.05f);
  LowPass(b, 3800);
  return Finish("crumble", std::move(b), 0.7f);
}

// The sine runs an octave above the square at both ends of the sweep (580 is 2 * 290, 1440 is 2 *
// 720), so the two blend into one rising note. Changing one sweep means changing the other to
// match.
std::shared_ptr<AudioClip> Jump() {
  Buffer b;
  AddTone(b, {.wave = Waveform::Square,
              .startHz = 290,
              .endHz = 720,
              .seconds = 0.11f,
              .envelope = Pluck(0.06f, 0.5f, 0.05f),
              .gain = 0.35f,
              .duty = 0.25f});
  AddTone(b, {.wave = Waveform::Sine,
              .startHz = 580,
              .endHz = 1440,
              .seconds = 0.1f,
              .envelope = Pluck(0.06f, 0.4f, 0.05f),
              .gain = 0.3f});
  LowPass(b, 5000);
  return Finish("jump", std::move(b), 0.7f);
}

std::shared_ptr<AudioClip> Shout() {
  // A cartoon "wo-hoo": a rising then falling voice-like saw, with a little vibrato.
  Buffer b;
  AddTone(b, {.wave = Waveform::Saw,
              .startHz = 300,
              .endHz = 470,
              .seconds = 0.16f,
              .envelope = {.attack = 0.02f, .decay = 0.05f, .sustain = 0.8f, .release = 0.04f},
              .gain = 0.4f,
              .vibratoHz = 7,
              .vibratoDepth = 0.02f});
  // The second syllable starts at 0.17 s, just after the first one's 0.16 s, and glides down where
  // the first glided up. Moving it earlier would blur the two together.
  AddTone(b,
          {.wave = Waveform::Saw,
           .startHz = 560,
           .endHz = 330,
           .seconds = 0.3f,
           .envelope = {.attack = 0.02f, .decay = 0.1f, .sustain = 0.7f, .release = 0.12f},
           .gain = 0.45f,
           .vibratoHz = 6,
           .vibratoDepth = 0.03f},
          0.17f);
  // A faint sine starts with the second syllable and rises while the voice falls. It relies on the
  // default envelope.
  AddTone(b, {.wave = Waveform::Sine, .startHz = 900, .endHz = 1300, .seconds = 0.16f, .gain = 0.12f}, 0.17f);
  // The lowest cutoff of all the clips: it dulls the saws' buzzing upper harmonics, leaving a
  // rounder, more voice-like tone.
  LowPass(b, 1900);
  return Finish("shout", std::move(b), 0.75f);
}

// The drop is a fast fall from 1500 to 420 Hz. The rising blip enters at 0.06 s, overlapping the
// end of that 0.07 s fall so that no gap is heard, and the quiet noise from 0.04 s spreads a
// splash under both.
std::shared_ptr<AudioClip> WaterDrop() {
  Buffer b;
  AddTone(b, {.wave = Waveform::Sine,
              .startHz = 1500,
              .endHz = 420,
              .seconds = 0.07f,
              .envelope = Pluck(0.05f, 0.6f, 0.05f),
              .gain = 0.6f});
  AddTone(b,
          {.wave = Waveform::Sine,
           .startHz = 700,
           .endHz = 1700,
           .seconds = 0.06f,
           .envelope = Pluck(0.04f, 0.5f, 0.05f),
           .gain = 0.35f},
          0.06f);
  AddTone(b,
          {.wave = Waveform::Noise,
           .startHz = 3000,
           .endHz = 900,
           .seconds = 0.18f,
           .envelope = Pluck(0.1f, 0.2f, 0.12f),
           .gain = 0.15f,
           .seed = 3},
          0.04f);
  LowPass(b, 4500);
  return Finish("waterDrop", std::move(b), 0.75f);
}

std::shared_ptr<AudioClip> Died() {
  Buffer b;
  const int notes[] = {3, 0, -4, -9};  // C5 A4 F4 C4, falling
  // Notes start 0.15 s apart, at 0, 0.15, 0.30 and 0.45 s, each lasting 0.13 s. Just the last one
  // gets vibrato; for the others both vibrato values are zero.
  for (int i = 0; i < 4; ++i)
    AddTone(b,
            {.wave = Waveform::Triangle,
             .startHz = Note(notes[i]),
             .seconds = 0.13f,
             .envelope = Pluck(0.08f, 0.5f, 0.08f),
             .gain = 0.5f,
             .vibratoHz = i == 3 ? 6.0f : 0.0f,
             .vibratoDepth = i == 3 ? 0.03f : 0.0f},
            0.15f * static_cast<float>(i));
  // Enters at 0.6 s, where a fifth note would fall (4 * 0.15), and slides down one octave, from
  // about 130.8 Hz to 65.4 Hz.
  AddTone(b,
          {.wave = Waveform::Square,
           .startHz = Note(-21),
           .endHz = Note(-33),
           .seconds = 0.35f,
           .envelope = Pluck(0.2f, 0.4f, 0.15f),
           .gain = 0.15f,
           .duty = 0.3f},
          0.6f);
  LowPass(b, 3000);
  return Finish("died", std::move(b), 0.75f);
}

std::shared_ptr<AudioClip> Win() {
  Buffer b;
  const int arpeggio[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  // The run starts a note each 0.09 s; the last begins at 0.27 s and lasts 0.08 s, so it is over
  // by 0.35 s, before the chord at 0.38 s.
  for (int i = 0; i < 4; ++i)
    AddTone(b,
            {.wave = Waveform::Square,
             .startHz = Note(arpeggio[i]),
             .seconds = 0.08f,
             .envelope = Pluck(0.05f, 0.5f, 0.05f),
             .gain = 0.3f,
             .duty = 0.25f},
            0.09f * static_cast<float>(i));
  // The same four notes again, now all at one offset, so they sound as a held chord. Their gains
  // add up to 4 * 0.25 = 1.0 before the noise is mixed in; the final Normalize sets the level, so
  // here the gains matter only relative to each other.
  for (int n : {3, 7, 10, 15})
    AddTone(b,
            {.wave = Waveform::Triangle,
             .startHz = Note(n),
             .seconds = 0.45f,
             .envelope = {.attack = 0.01f, .decay = 0.2f, .sustain = 0.6f, .release = 0.3f},
             .gain = 0.25f,
             .vibratoHz = 5,
             .vibratoDepth = 0.006f},
            0.38f);
  // Shares the chord's 0.38 s offset, adding a faint shimmer to its onset; move both together.
  AddTone(b,
          {.wave = Waveform::Noise,
           .startHz = 9000,
           .seconds = 0.25f,
           .envelope = Pluck(0.2f, 0.1f, 0.2f),
           .gain = 0.06f,
           .seed = 5},
          0.38f);
  LowPass(b, 6000);
  return Finish("win", std::move(b), 0.8f);
}

std::shared_ptr<AudioClip> Countdown() {
  Buffer b;
  AddTone(b, {.wave = Waveform::Square,
              .startHz = 880,
              .seconds = 0.1f,
              .envelope = Pluck(0.05f, 0.6f, 0.06f),
              .gain = 0.3f,
              .duty = 0.5f});
  // One octave above the 880 Hz square and slightly shorter, so it brightens the start of the beep
  // and leaves the square to finish it.
  AddTone(b, {.wave = Waveform::Sine,
              .startHz = 1760,
              .seconds = 0.08f,
              .envelope = Pluck(0.04f, 0.4f, 0.05f),
              .gain = 0.2f});
  LowPass(b, 5000);
  return Finish("countdown", std::move(b), 0.7f);
}

std::shared_ptr<AudioClip> Spawn() {
  Buffer b;
  AddTone(b, {.wave = Waveform::Sine,
              .startHz = 220,
              .endHz = 980,
              .seconds = 0.07f,
              .envelope = Pluck(0.05f, 0.5f, 0.04f),
              .gain = 0.55f});
  // A tick of noise over the first 25 ms of the sweep sharpens its onset. This clip skips LowPass,
  // so the tick keeps its high frequencies.
  AddTone(b, {.wave = Waveform::Noise,
              .startHz = 7000,
              .seconds = 0.025f,
              .envelope = Pluck(0.02f, 0.3f, 0.02f),
              .gain = 0.15f,
              .seed = 9});
  return Finish("spawn", std::move(b), 0.6f);
}

std::shared_ptr<AudioClip> Click() {
  Buffer b;
  AddTone(b, {.wave = Waveform::Square,
              .startHz = 1500,
              .endHz = 1100,
              .seconds = 0.018f,
              .envelope = Pluck(0.01f, 0.3f, 0.015f),
              .gain = 0.3f,
              .duty = 0.5f});
  // Ends 3 ms before the square does, adding brightness to the front of the click.
  AddTone(b, {.wave = Waveform::Sine,
              .startHz = 2600,
              .seconds = 0.015f,
              .envelope = Pluck(0.01f, 0.2f, 0.015f),
              .gain = 0.2f});
  LowPass(b, 7000);
  return Finish("click", std::move(b), 0.6f);
}

std::shared_ptr<AudioClip> PlatformDissapear() {
  // The start of play: a bright upward whoosh with a chime on top.
  Buffer b;
  AddTone(b, {.wave = Waveform::Noise,
              .startHz = 1200,
              .endHz = 7000,
              .seconds = 0.3f,
              .envelope = {.attack = 0.15f, .decay = 0.1f, .sustain = 0.5f, .release = 0.12f},
              .gain = 0.2f,
              .seed = 13});
  // The chime's two notes, Note(10) at about 784 Hz and Note(15) at about 1046.5 Hz, start at 0.22
  // s and 0.3 s. The first overlaps the end of the 0.3 s whoosh and the second starts as the
  // whoosh's main part ends.
  AddTone(b,
          {.wave = Waveform::Triangle,
           .startHz = Note(10),
           .seconds = 0.12f,
           .envelope = Pluck(0.1f, 0.4f, 0.15f),
           .gain = 0.35f},
          0.22f);
  AddTone(b,
          {.wave = Waveform::Triangle,
           .startHz = Note(15),
           .seconds = 0.18f,
           .envelope = Pluck(0.12f, 0.4f, 0.2f),
           .gain = 0.35f},
          0.3f);
  LowPass(b, 6000);
  return Finish("platformDissapear", std::move(b), 0.7f);
}

std::shared_ptr<AudioClip> Music() {
  // Eight bars at 120 beats a minute (16 s), C–G–Am–F twice: kick on the beats, hats between them,
  // a bouncing bass and a soft square arpeggio. The loop point falls on a bar line, so it loops clean.
  constexpr float kBeat = 0.5f;
  constexpr int kBars = 8;
  // One root per bar, repeating after four bars. The matching entry of `thirds` is the chord's
  // third above that root: 4 semitones for major, 3 for the minor chord in the third bar.
  const int roots[4] = {-9, -2, 0, -4};  // C4 G4 A4 F4 (semitones from A4)
  const int thirds[4] = {4, 4, 3, 4};
  // Sized up front to 8 * 4 * 0.5 = 16 s of silence, into which each layer is mixed at its own
  // time.
  Buffer b(FramesFor(kBars * 4 * kBeat), 0.0f);
  for (int bar = 0; bar < kBars; ++bar) {
    const int root = roots[bar % 4];
    const float barStart = static_cast<float>(bar) * 4 * kBeat;
    for (int beat = 0; beat < 4; ++beat) {
      const float t = barStart + static_cast<float>(beat) * kBeat;
      AddTone(b,
              {.wave = Waveform::Sine,
               .startHz = 130,
               .endHz = 45,
               .seconds = 0.09f,
               .envelope = Pluck(0.07f, 0.3f, 0.05f),
               .gain = 0.55f},
              t);
      // Offset by half a beat (0.25 s) to fall between kicks. The seed varies with the beat, 17 to
      // 20, so the four hats of a bar differ, while each bar repeats the same four.
      AddTone(b,
              {.wave = Waveform::Noise,
               .startHz = 9000,
               .seconds = 0.02f,
               .envelope = Pluck(0.015f, 0.2f, 0.02f),
               .gain = 0.08f,
               .seed = static_cast<std::uint32_t>(17 + beat)},
              t + kBeat / 2);
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
      const int interval = (eighth % 4 == 3) ? 7 : 0;  // root, root, root, fifth
      // Two octaves (24 semitones) below the root. In the first bar that is Note(-33), about 65.4
      // Hz, and the fourth and eighth notes rise 7 semitones to about 98 Hz. Eighths are 0.25 s
      // apart.
      AddTone(b,
              {.wave = Waveform::Triangle,
               .startHz = Note(root - 24 + interval),
               .seconds = 0.16f,
               .envelope = Pluck(0.08f, 0.6f, 0.05f),
               .gain = 0.3f},
              barStart + static_cast<float>(eighth) * kBeat / 2);
    }
    // Semitone offsets from the root: the root itself, its third, its fifth and the octave.
    const int chord[4] = {0, thirds[bar % 4], 7, 12};
    for (int step = 0; step < 16; ++step) {
      // Stepping by 3 modulo 4 walks the chord downwards from the root: bar 0 picks indexes 0, 3,
      // 2, 1 and repeats. Adding `bar` shifts the starting point, so bar 1 plays 1, 0, 3, 2. With
      // 16 steps of 0.125 s the pattern fills the 2 s bar.
      const int note = root + chord[(step * 3 + bar) % 4];
      AddTone(b,
              {.wave = Waveform::Square,
               .startHz = Note(note),
               .seconds = 0.06f,
               .envelope = Pluck(0.05f, 0.3f, 0.05f),
               .gain = 0.07f,
               .duty = 0.3f},
              barStart + static_cast<float>(step) * kBeat / 4);
    }
  }
  b.resize(FramesFor(kBars * 4 * kBeat));  // tails past the loop point would break the seam
  LowPass(b, 5500);
  // Finish is not used here because its edge fades would be heard as a dip each time the track
  // loops. The lower peak, 0.55 against 0.6 to 0.8 for the effects, keeps the music beneath them.
  Normalize(b, 0.55f);
  return MakeClip("music", std::move(b));
}

// A browser page runs the game on one thread: there each clip is made when it is first waited for.
#ifdef __EMSCRIPTEN__
constexpr std::launch kMakeOn = std::launch::deferred;
#else
// The policy is spelled out because std::async without one may defer the work until the first
// get(), and Prepare would then start nothing ahead of time.
constexpr std::launch kMakeOn = std::launch::async;
#endif

}  // namespace

SoundBank SoundBank::Make() {
  // Each clip is made by its own thread: they share nothing, so the bank comes out the same sample
  // for sample, in the time of the longest clip (the music) instead of all of them.
  using Clip = std::shared_ptr<AudioClip>;
  // Takes a plain function pointer, so a maker must have no parameters. An exception in a maker is
  // kept in its future and thrown again by get().
  auto in = [](Clip (*make)()) { return std::async(kMakeOn, make); };
  auto crumble = in(Crumble), jump = in(Jump), shout = in(Shout), waterDrop = in(WaterDrop), died = in(Died),
       win = in(Win), countdown = in(Countdown), spawn = in(Spawn), click = in(Click),
       platformDissapear = in(PlatformDissapear);
  SoundBank s;
  // Called after the other makers have been launched, so that they run during it; placed above
  // them, its time would be added to theirs.
  s.music = Music();  // the longest, on this thread
  // The order of these calls does not affect the result: each waits just for its own clip. A
  // std::future gives up its value on get(), so each may be read only once.
  s.crumble = crumble.get();
  s.jump = jump.get();
  s.shout = shout.get();
  s.waterDrop = waterDrop.get();
  s.died = died.get();
  s.win = win.get();
  s.countdown = countdown.get();
  s.spawn = spawn.get();
  s.click = click.get();
  s.platformDissapear = platformDissapear.get();
  return s;
}

#ifdef __EMSCRIPTEN__

namespace {
// The page's one thread makes the shared bank a clip at a time: ahead of need with MakeNextClip, and
// whatever is left when the bank is first asked for. The same clips, made by the same code.
struct PageClip {
  // A pointer to member says which field of the bank an entry fills, so one loop body serves all
  // the clips.
  std::shared_ptr<AudioClip> SoundBank::*slot;
  std::shared_ptr<AudioClip> (*make)();
};
// Entries are made in this order, music first. A clip added to SoundBank needs an entry here as
// well as a line in Make, or its pointer stays null in the page's bank.
constexpr PageClip kPageClips[] = {
    {&SoundBank::music, Music},
    {&SoundBank::crumble, Crumble},
    {&SoundBank::jump, Jump},
    {&SoundBank::shout, Shout},
    {&SoundBank::waterDrop, WaterDrop},
    {&SoundBank::died, Died},
    {&SoundBank::win, Win},
    {&SoundBank::countdown, Countdown},
    {&SoundBank::spawn, Spawn},
    {&SoundBank::click, Click},
    {&SoundBank::platformDissapear, PlatformDissapear},
};
SoundBank gPageBank;
// Both the number of clips finished and the index of the next entry to make. It is a plain counter
// without a lock, which relies on the page having one thread.
std::size_t gPageClipsMade = 0;
}  // namespace

void SoundBank::Prepare() {}

// With 11 entries, the first 11 calls each make a clip and return true, including the one that
// makes the last clip; the twelfth returns false and changes nothing.
bool SoundBank::MakeNextClip() {
  if (gPageClipsMade == std::size(kPageClips)) return false;
  const PageClip& clip = kPageClips[gPageClipsMade++];
  gPageBank.*clip.slot = clip.make();
  return true;
}

// Makes whatever remains before returning, so callers do not see a half-filled bank. Once all are
// made, a call costs one comparison.
const SoundBank& SoundBank::Shared() {
  while (MakeNextClip()) {
  }
  return gPageBank;
}

#else

namespace {
// A function-local static is built on first use, so it is ready even if Prepare is called during
// another file's static initialisation. Until Prepare assigns it, it holds no result and must not
// be waited on. Because it comes from std::async, destroying it at exit waits for a bank still in
// the making.
std::shared_future<SoundBank>& Pending() {
  static std::shared_future<SoundBank> bank;
  return bank;
}
std::once_flag gStarted;
}  // namespace

void SoundBank::Prepare() {
  // call_once makes concurrent callers wait until the future is assigned, so Pending() is usable
  // once Prepare returns, though the bank may still be in progress. If the launch throws, the flag
  // stays unset and a later call tries again. share() is needed because get() is called many
  // times.
  std::call_once(gStarted, [] { Pending() = std::async(kMakeOn, &SoundBank::Make).share(); });
}

bool SoundBank::MakeNextClip() {
  return false;  // threads of their own make them (Prepare)
}

const SoundBank& SoundBank::Shared() {
  // Guarantees a valid future even if the program did not call Prepare earlier; in that case this
  // caller waits for the whole synthesis.
  Prepare();
  // shared_future::get returns a reference to the stored bank, not a copy, and it stays valid
  // because the future is static. If Make threw, each call throws that exception again.
  return Pending().get();
}

#endif

// Built on the first call and separate from the shared bank, so it launches no work.
const SoundBank& SoundBank::Silent() {
  static const SoundBank none;
  return none;
}

}  // namespace crumble::content
