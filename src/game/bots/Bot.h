// Bot: the wandering brain of a bot character. It never looks at the floor: it runs in straight lines
// picked from six fixed directions, holding each for a whole number of seconds (1 to 4), ten picks in
// a row, and starts over whenever its character makes a trigger contact (every hex has a trigger
// volume, so it draws anew on each hex it steps onto). A "BotsBound" volume, at the arena's edge,
// turns it back along the opposite direction first.
//
// It steers only through its character's PlayerController, and the other way round from the
// tile-seeking brain: a direction d goes to Vertical = d.x (world z) and Horizontal = d.y (world x).
// The vectors are used as they are (four of them are not of length 1).
// Timing: at GAME_STARTED it runs for 1 s along a random input pair (or stands), then the delayed
// call "Stop" zeroes the inputs; that call stays scheduled whatever trigger contacts come first.
// Units: seconds of game time. Main thread only.
// Which bots carry it: each trophy band's profile holds a wandering share (DrawWandering, TakeOver).
// Not here: moving (PlayerController), the roster.
#pragma once

#include <array>
#include <span>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sequence.h"

namespace crumble {

class GameObject;
class PlayerController;
class Random;

class Bot : public Component {
 public:
  static constexpr int kPicks = 10;
  static constexpr int kMinHoldSeconds = 1;
  static constexpr int kMaxHoldSeconds = 5;  // exclusive: holds of 1, 2, 3 or 4 s

  Handle<PlayerController> controller;  // taken from its own object at start-up
  const std::array<Vec2, 6> directions{Vec2(1.0f, 0.0f),  Vec2(-1.0f, 0.0f),  Vec2(0.5f, 0.8f),
                                       Vec2(0.3f, -0.9f), Vec2(-0.5f, -0.8f), Vec2(-0.5f, 0.9f)};
  Vec2 currentDirection{0.0f};  // the direction last applied

  // The direction a bot turns to at the arena's edge; anything not in the set, such as (0, 0), stays.
  // (0.3, −0.9) and (−0.5, 0.9) are each other's opposite although they are not exact negations.
  [[nodiscard]] static Vec2 OppositeDirection(Vec2 d) noexcept;

  // Whether one bot of a band whose wandering share is `share` (0 to 1) carries this brain instead of
  // the tile-seeking one: never at 0, always at 1; in between one draw of `random`.
  [[nodiscard]] static bool DrawWandering(Random& random, float share);
  // Makes a bot the roster has just spawned (before its first frame) a wandering one: its AI, if any,
  // is switched off, so it never subscribes or steers but still takes the profile and a name, and a
  // Bot is added (once). Returns the Bot.
  static Bot& TakeOver(GameObject& character);

  // Heard on GAME_STARTED, while enabled.
  void OnGameStarted();
  // Zeroes the inputs (Vertical, then Horizontal); also run as the delayed call "Stop".
  void Stop();
  // Ten picks, each held 1 to 4 s; the last is then held for good.
  Sequence SelectDirection();
  // Turns back, holds that 1 to 4 s, then hands over to a fresh SelectDirection.
  Sequence SelectOppositeDirection();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(Component& other) override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 private:
  void Apply(Vec2 d);
};

}  // namespace crumble
