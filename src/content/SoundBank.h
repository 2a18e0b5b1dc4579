// SoundBank: every sound of the game, synthesised by our own code at start-up (no sound files):
// short, bright effects and one looping music track. Clips are immutable and deterministic, so one
// bank is made per process and shared by every World (Shared()).
#pragma once

#include <memory>

namespace crumble {
class AudioClip;
}

namespace crumble::content {

struct SoundBank {
  std::shared_ptr<AudioClip> crumble;    // a tile set off by the player
  std::shared_ptr<AudioClip> jump;       // the hop
  std::shared_ptr<AudioClip> shout;      // "wohoo", 1 s into a hop that is still airborne
  std::shared_ptr<AudioClip> waterDrop;  // the player's death, at once
  std::shared_ptr<AudioClip> died;       // the player's death, 1 s later
  std::shared_ptr<AudioClip> win;
  std::shared_ptr<AudioClip> countdown;          // one beep of the countdown
  std::shared_ptr<AudioClip> spawn;              // a bot appearing
  std::shared_ptr<AudioClip> click;              // a button
  std::shared_ptr<AudioClip> platformDissapear;  // the start of play
  std::shared_ptr<AudioClip> music;              // loops seamlessly

  [[nodiscard]] static SoundBank Make();
  // Starts making the shared bank on a thread of its own (once; later calls do nothing), so that a
  // program can go on setting up while it is made. Not in the browser (see MakeNextClip).
  static void Prepare();
  // The shared bank, waiting for it if it is still being made.
  [[nodiscard]] static const SoundBank& Shared();
  // A bank with no clips (every one null, so each sound plays as nothing): for runs nobody hears,
  // which then never wait for the synthesis or pay for it.
  [[nodiscard]] static const SoundBank& Silent();
  // In the browser, where the page's one thread makes the shared bank (Prepare starts nothing there),
  // makes one more of its clips now; false once they are all made. Elsewhere always false: threads
  // of their own make them.
  static bool MakeNextClip();
};

}  // namespace crumble::content
