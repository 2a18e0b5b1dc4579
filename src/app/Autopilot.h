// Autopilot: plays the game the way a player would, through the screens and the joystick only, round
// after round: it presses the menu's start button, steers by setting the joystick's two values, and
// presses Continue on the end panel. It perceives the floor as a bot does: the standing (not
// crumbling) hexes on the tile layer within a radius of the player's feet.
//
// It lives on an object kept across scene loads, since every round reloads the game scene.
// Steering saves floor: it stands in the middle of a hex until the hex has crumbled for `dwellSeconds`
// (a hex goes 1.25 s after the first touch), then runs at full stick to the standing hex within a
// hop that has the most standing hexes around it, nearer the middle and away from the bots, and
// stops in its middle; with no standing hex in sight it heads for the middle. On the path run it
// keeps to the path as the bots do (PathGuide), with `pathKeepAhead` of standing path behind it.
// The middle is the loaded arena's: the game scene's "ArenaMiddle" marker, read as each round's
// scene loads. Units: world units, seconds of game time.
// Each finished round is reported once, as it presses Continue, through onRoundFinished.
// An advert of the local ad network that shows up is watched to its end; with pressTripling it also
// presses the end panel's tripling button first and waits for the video's reward; with pressWatch,
// after a loss it first presses WATCH and waits for the panel to come back at the round's end.
// Not here: printing the round lines (the app).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/physics/PhysicsWorld.h"

namespace crumble {
class Collider;
class FloatingJoystick;
class Tiles;
}  // namespace crumble

namespace crumble::content {

struct RoundResult {
  int round = 0;  // 1, 2, 3 ...
  bool win = false;
  std::int32_t botsLeft = 0;
  std::int32_t money = 0;  // the profile's total, after the round's pay
  std::int32_t rank = 0;   // trophy points, after the round
  double seconds = 0;      // game seconds from the start of play to the round's end
};

// "round <k>: <win|lose> bots_left=<n> money=<total> rank=<points> seconds=<s>"
[[nodiscard]] std::string RoundLine(const RoundResult& result);

class Autopilot : public Component {
 public:
  std::uint32_t hexMask = ~0u;  // the layers of the hexes' colliders
  float lookRadius = 4.5f;      // how far from its feet it looks for hexes
  float dwellSeconds = 0.8f;    // how long it stays on a crumbling hex before stepping on
  float pressDelay = 0.8f;      // wait after a scene load before pressing start (the menu settles)
  float continueDelay = 0.5f;   // wait after the end panel has paid before pressing Continue
  bool pressTripling = false;   // press the tripling button on the end panel first
  bool pressWatch = false;      // after a loss, watch the survivors to the end before Continue
  float pathKeepAhead = 2.9f;   // on the path run: how much standing path it keeps behind it
  // A round still going after this many seconds of play (tuning that keeps everyone standing) is
  // ended as a loss, with one warning line, so that a tool driving the game never hangs.
  double roundCapSeconds = 600.0;
  std::function<void(const RoundResult&)> onRoundFinished;

  [[nodiscard]] int roundsFinished() const noexcept { return rounds_; }

  void Awake() override;
  void Update() override;

 private:
  enum class Phase : std::uint8_t { Menu, Playing, Ended };
  // Where the player stands: its soles, and its place across the floor (world x, z).
  struct Footing {
    Vec3 feet;
    Vec2 here;
  };

  // ---- steering, in the order it decides
  void Steer();
  [[nodiscard]] GameObject* Underfoot(const Footing& at) const;
  void NoteCrumbling(GameObject* underfoot);
  bool GoOnToTarget(FloatingJoystick& joystick, const Footing& at);
  [[nodiscard]] bool HasTimeLeftOn() const;  // the hex underfoot, before it is time to step on
  void StayInTheMiddleOf(const GameObject& hex, FloatingJoystick& joystick, const Footing& at);
  bool StepOn(const GameObject* underfoot, FloatingJoystick& joystick, const Footing& at);
  [[nodiscard]] GameObject* BestHex(const Footing& at, const GameObject* underfoot, float reach,
                                    bool thisLayer) const;
  [[nodiscard]] int StandingAround(std::size_t i) const;

  // On the path run: to the middle of the cell to stand on or step to next, as PathWayAhead says.
  void SteerAlongPath(const Tiles& grid, Vec3 me, FloatingJoystick& joystick);
  void EndEndlessRound();
  // The hexes with a collider within `radius` of the feet, each once, into tiles_ and crumbling_.
  void CollectTiles(Vec3 feet, float radius, SphereQueryCache& cache);
  void Go(FloatingJoystick& joystick, Vec2 direction);
  [[nodiscard]] GameObject* Player();
  [[nodiscard]] FloatingJoystick* Joystick();
  // The end panel shown (its Continue button), or null.
  [[nodiscard]] GameObject* EndPanel(bool& win) const;

  Handle<Component> game_;  // the GameManager of the scene being played; a new one is a new round
  Vec2 arenaMiddle_{0.0f};  // world x, z; the last one read when a scene has no marker
  Handle<Tiles> path_;      // that scene's path run grid, if it has one
  bool pathLooked_ = false;
  Phase phase_ = Phase::Menu;
  double playStarted_ = -1;
  double roundEnded_ = 0;
  double panelSince_ = -1;
  Handle<GameObject> underfoot_;
  double crumbleSeen_ = -1;  // when the hex underfoot was first seen crumbling
  Handle<GameObject> target_;
  double targetCrumbleSeen_ = -1;
  bool triplingPressed_ = false;
  bool watchPressed_ = false;
  bool continued_ = false;
  bool capped_ = false;  // this round was ended by roundCapSeconds
  int rounds_ = 0;
  Vec2 heading_{0.0f, 1.0f};
  std::vector<Collider*> hits_;
  // The floor around the feet for the look underfoot and the full look, each kept from frame to frame.
  SphereQueryCache nearFloor_;
  SphereQueryCache floor_;
  std::vector<GameObject*> tiles_;
  std::vector<char> crumbling_;  // tiles_[i] was crumbling when seen this frame
  // For the choice of the hex to step on: where tiles_[i] stands, and how many standing hexes are
  // around it (-1: not counted yet).
  std::vector<Vec3> tilePlaces_;
  mutable std::vector<int> standingAround_;
  std::vector<std::size_t> alongX_;  // the indices of tiles_, westmost (lowest world x) first
  std::vector<Vec2> botSpots_;       // where the bots stand (world x, z)
  Handle<GameObject> player_;
  Handle<FloatingJoystick> joystick_;
  std::vector<GameObject*> bots_;
  std::vector<Vec2> runnerSpots_;  // on the path run: where the characters stand
};

}  // namespace crumble::content
