#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "game/arena/Hex.h"
#include "game/arena/PathGuide.h"
#include "game/arena/PlayerController.h"
#include "game/arena/Tiles.h"
#include "game/bots/BotsManager.h"
#include "game/core/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/UiQuery.h"

namespace crumble::content {
namespace {

constexpr float kFeet = 0.6f;           // from the character's centre down to its soles
constexpr float kReachAbove = 0.3f;     // a hex whose surface is higher above the feet is out of reach
constexpr float kLayerBelow = 0.6f;     // hexes this far below the feet still count as this layer
constexpr float kUnderfoot = 0.62f;     // a hex whose middle is this close (horizontally) is the one stood on
constexpr float kArrived = 0.12f;       // close enough to a hex's middle
constexpr float kHopReach = 2.6f;       // how far the hop carries at full stick
constexpr float kNeighbourhood = 1.9f;  // the ring of hexes around a candidate
constexpr float kSameHeight = 0.3f;     // a neighbour this close in height is on the candidate's layer
// Wider than kNeighbourhood by far more than the rounding of a distance: no neighbour lies outside.
constexpr float kStrip = kNeighbourhood + 0.01f;
constexpr float kFloorAround = 0.35f;  // how much each standing neighbour of a candidate counts
constexpr float kMiddlePull = 0.05f;   // how much a hex's distance from the middle counts
constexpr float kCrowdRadius = 1.8f;   // bots this close to a hex make it less attractive
constexpr float kCrowdCost = 0.8f;
constexpr double kTriplingPatience = 60.0;  // seconds to wait for a video before continuing anyway
// Beyond the farthest a hex underfoot can lie from the feet (its middle within kUnderfoot across and
// kLayerBelow down or kReachAbove up), with room to spare.
constexpr float kUnderfootReach = 1.5f;
static_assert(kUnderfootReach * kUnderfootReach >
              kUnderfoot * kUnderfoot +
                  std::max(kLayerBelow, kReachAbove) * std::max(kLayerBelow, kReachAbove));

Vec2 Flat(const GameObject& o) {
  return Vec2(o.transform().position().x, o.transform().position().z);
}

// A hex within reach of the feet's height: not too high to step on, not so low it is the layer below.
bool OnLayerOf(const GameObject& tile, Vec3 feet) {
  const float y = tile.transform().position().y;
  return y <= feet.y + kReachAbove && y >= feet.y - kLayerBelow;
}

bool IsCrumbling(const GameObject& tile) {
  return tile.GetComponent<Hex>()->isDissapearing;
}

Button* ShownButton(const World& world, const char* path) {
  GameObject* o = FindByPath(world, path).object();
  Button* b = o ? o->GetComponent<Button>() : nullptr;
  return b && b->clickable() ? b : nullptr;
}

}  // namespace

std::string RoundLine(const RoundResult& r) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
  return "round " + std::to_string(r.round) + ": " + (r.win ? "win" : "lose") +
         " bots_left=" + std::to_string(r.botsLeft) + " money=" + std::to_string(r.money) +
         " rank=" + std::to_string(r.rank) + " seconds=" + seconds;
}

void Autopilot::Awake() {
  world().DontDestroyOnLoad(gameObject());
}

void Autopilot::Update() {
  // An advert on screen is watched to its end, as a patient player would (a video then rewards).
  if (SimulatedAdNetwork* ads = world().Service<SimulatedAdNetwork>())
    if (ads->showing()) ads->WatchToEnd();
  GameManager* game = GameManager::Instance.get();
  if (!game) return;
  const double now = time().timeAsDouble();
  if (game != game_.get()) {  // a new load of the game scene: a new round begins at its menu
    game_ = HandleOf<Component>(game);
    // The marker stands at the menu and is hidden when play begins.
    if (const GameObject* middle = world().Find("ArenaMiddle")) arenaMiddle_ = Flat(*middle);
    path_.Reset();
    pathLooked_ = false;
    phase_ = Phase::Menu;
    playStarted_ = -1;
    panelSince_ = -1;
    triplingPressed_ = false;
    watchPressed_ = false;
    continued_ = false;
    capped_ = false;
  }
  switch (phase_) {
    case Phase::Menu:
      if (game->State() != GameManager::GameState::Menu) {
        phase_ = Phase::Playing;
      } else if (time().timeSinceLevelLoad() >= pressDelay) {
        if (Button* start = ShownButton(world(), "startButton")) start->Click();
      }
      break;
    case Phase::Playing:
      if (game->State() == GameManager::GameState::Game) {
        if (playStarted_ < 0) playStarted_ = now;
        if (now - playStarted_ >= roundCapSeconds) {
          EndEndlessRound();
          break;
        }
        Steer();
      } else if (game->State() == GameManager::GameState::Win ||
                 game->State() == GameManager::GameState::Loose) {
        if (playStarted_ < 0) playStarted_ = now;
        roundEnded_ = now;
        if (FloatingJoystick* joystick = Joystick()) joystick->SetInput(Vec2(0.0f));
        phase_ = Phase::Ended;
      }
      break;
    case Phase::Ended: {
      if (continued_) break;
      bool win = false;
      GameObject* panel = EndPanel(win);
      if (!panel) break;
      if (panelSince_ < 0) panelSince_ = now;
      if (pressWatch && !win && !watchPressed_) {
        if (now - panelSince_ < continueDelay) break;  // the panel is read first
        watchPressed_ = true;
        if (Button* watch = ShownButton(world(), "Loose/watchBtn")) {
          watch->Click();
          panelSince_ = -1;  // the panel's time counts again from its return
          break;
        }
      }
      if (pressTripling && !triplingPressed_) {
        if (Button* x3 = ShownButton(world(), win ? "Win/x3RewardButton" : "Loose/x3RewardBtn")) x3->Click();
        triplingPressed_ = true;
        break;
      }
      // With a video asked for, wait until its reward has hidden the button (or give up).
      const bool videoPending = pressTripling &&
                                ShownButton(world(), win ? "Win/x3RewardButton" : "Loose/x3RewardBtn") &&
                                now - panelSince_ < kTriplingPatience;
      if (videoPending || now - panelSince_ < continueDelay) break;
      RoundResult r;
      r.round = ++rounds_;
      r.win = win;
      r.botsLeft = BotsManager::Instance ? BotsManager::Instance->BotsLeft() : 0;
      r.money = game->Money();
      r.rank = game->Rank();
      r.seconds = roundEnded_ - playStarted_;
      continued_ = true;
      if (onRoundFinished) onRoundFinished(r);
      if (Button* c = panel->GetComponent<Button>()) c->Click();
      break;
    }
  }
}

void Autopilot::EndEndlessRound() {
  GameObject* player = Player();
  if (capped_ || !player) return;
  capped_ = true;
  char line[160];
  std::snprintf(line, sizeof line,
                "autopilot: round %d has not ended after %.0f seconds of play; it ends as a loss",
                rounds_ + 1, roundCapSeconds);
  Log(line);
  if (FloatingJoystick* joystick = Joystick()) joystick->SetInput(Vec2(0.0f));
  // Below the floor the player's own controller finds it dead, as after any fall.
  const Vec3 at = player->transform().position();
  player->transform().SetPosition({at.x, PlayerController::kDeathHeight - 10.0f, at.z});
}

GameObject* Autopilot::EndPanel(bool& win) const {
  if (Button* b = ShownButton(world(), "Win/continueBtn")) {
    win = true;
    return &b->gameObject();
  }
  if (Button* b = ShownButton(world(), "Loose/continueBtn")) {
    win = false;
    return &b->gameObject();
  }
  return nullptr;
}

// Every hex counts once, whichever of its colliders the query met.
void Autopilot::CollectTiles(Vec3 feet, float radius, SphereQueryCache& cache) {
  Physics::Of(world()).OverlapSphere(feet, radius, hexMask, hits_, QueryTriggers::Include, cache);
  tiles_.clear();
  crumbling_.clear();
  for (Collider* c : hits_) {
    GameObject& tile = c->gameObject();
    // A tile's colliders come one after the other: the last one seen answers most repeats at once.
    if (!tiles_.empty() && tiles_.back() == &tile) continue;
    const Hex* hex = tile.GetComponent<Hex>();
    if (!hex) continue;
    if (std::find(tiles_.begin(), tiles_.end(), &tile) != tiles_.end()) continue;
    tiles_.push_back(&tile);
    crumbling_.push_back(hex->isDissapearing);
  }
}

GameObject* Autopilot::Player() {
  // Looked up again only when the one held has gone, left play or lost its tag: a search of every
  // object each frame would cost more than the rest of the steering.
  GameObject* p = player_.get();
  if (!p || p->destroyPending() || !p->activeInHierarchy() || !p->CompareTag("Player")) {
    p = world().FindWithTag("Player");
    player_ = p ? p->handle() : Handle<GameObject>();
  }
  return p;
}

FloatingJoystick* Autopilot::Joystick() {
  // The game scene has one joystick; it is looked up again only when the one held has gone.
  FloatingJoystick* j = joystick_.get();
  if (!j || j->gameObject().destroyPending() || !j->gameObject().activeInHierarchy()) {
    j = world().FindObjectOfType<FloatingJoystick>();
    joystick_ = HandleOf(j);
  }
  return j;
}

// ---- steering

void Autopilot::Steer() {
  GameObject* player = Player();
  FloatingJoystick* joystick = Joystick();
  if (!player || !joystick) return;
  const Vec3 me = player->transform().position();
  if (!pathLooked_) {  // the grid is switched on with the countdown: looked for once play runs
    pathLooked_ = true;
    path_ = HandleOf(world().FindObjectOfType<Tiles>());
  }
  if (const Tiles* grid = path_.get()) {
    SteerAlongPath(*grid, me, *joystick);
    return;
  }
  const Footing at{me - Vec3(0.0f, kFeet, 0.0f), Vec2(me.x, me.z)};
  // The hex underfoot is near the feet: a tile's surface lies at its object's origin, so one that
  // qualifies has its solid body within kUnderfootReach, and a ball that small finds it in the same
  // order as the full look. The full look waits until there is a choice to make.
  CollectTiles(at.feet, std::min(kUnderfootReach, lookRadius), nearFloor_);
  GameObject* underfoot = Underfoot(at);
  NoteCrumbling(underfoot);
  if (GoOnToTarget(*joystick, at)) return;
  if (underfoot && HasTimeLeftOn()) {
    StayInTheMiddleOf(*underfoot, *joystick, at);
    return;
  }
  if (StepOn(underfoot, *joystick, at)) return;
  // Nothing standing in sight: head for the middle of the arena.
  const Vec2 toMiddle = arenaMiddle_ - at.here;
  if (glm::length(toMiddle) > kArrived) Go(*joystick, toMiddle);
}

// The nearest hex on this layer whose middle is within kUnderfoot across, or null.
GameObject* Autopilot::Underfoot(const Footing& at) const {
  GameObject* underfoot = nullptr;
  float nearest = kUnderfoot;
  for (GameObject* t : tiles_) {
    if (!OnLayerOf(*t, at.feet)) continue;
    const float d = glm::distance(Flat(*t), at.here);
    if (d < nearest) {
      nearest = d;
      underfoot = t;
    }
  }
  return underfoot;
}

// Since when the hex underfoot, and the one headed for, are known to crumble (a hex goes 1.25 s after
// the first touch).
void Autopilot::NoteCrumbling(GameObject* underfoot) {
  const double now = time().timeAsDouble();
  if (underfoot != underfoot_.get()) {
    underfoot_ = underfoot ? underfoot->handle() : Handle<GameObject>();
    crumbleSeen_ = underfoot && underfoot == target_.get() ? targetCrumbleSeen_ : -1.0;
  }
  if (underfoot && IsCrumbling(*underfoot) && crumbleSeen_ < 0) crumbleSeen_ = now;
  if (GameObject* t = target_.get(); t && IsCrumbling(*t) && targetCrumbleSeen_ < 0) targetCrumbleSeen_ = now;
}

// On the way to a chosen hex: go on until its middle. False once there, or with none chosen.
bool Autopilot::GoOnToTarget(FloatingJoystick& joystick, const Footing& at) {
  GameObject* t = target_.get();
  if (!t) return false;
  const Vec2 d = Flat(*t) - at.here;
  if (glm::length(d) > kArrived) {
    Go(joystick, d);
    return true;
  }
  target_.Reset();
  return false;
}

bool Autopilot::HasTimeLeftOn() const {
  return crumbleSeen_ < 0 || time().timeAsDouble() - crumbleSeen_ < dwellSeconds;
}

// Standing on a hex with time left: stay in its middle, eating no more floor.
void Autopilot::StayInTheMiddleOf(const GameObject& hex, FloatingJoystick& joystick, const Footing& at) {
  const Vec2 d = Flat(hex) - at.here;
  if (glm::length(d) > kArrived)
    Go(joystick, d);
  else
    joystick.SetInput(Vec2(0.0f));
}

// Time to step on: the standing hex within a hop that leaves the most floor around it; else the best
// standing hex in sight on this layer; else (nothing left here, or in the air) the best one below, to
// land on. False when there is none.
bool Autopilot::StepOn(const GameObject* underfoot, FloatingJoystick& joystick, const Footing& at) {
  CollectTiles(at.feet, lookRadius, floor_);
  // Each candidate's neighbours are counted at most once, however many looks below ask.
  tilePlaces_.clear();
  for (const GameObject* t : tiles_) tilePlaces_.push_back(t->transform().position());
  standingAround_.assign(tiles_.size(), -1);
  // The tiles along world x, so that the count of a candidate's neighbours looks at a strip only.
  alongX_.resize(tiles_.size());
  for (std::size_t k = 0; k < alongX_.size(); ++k) alongX_[k] = k;
  std::sort(alongX_.begin(), alongX_.end(),
            [this](std::size_t a, std::size_t b) { return tilePlaces_[a].x < tilePlaces_[b].x; });
  // Where the bots are matters only when choosing, and the search of every object is not free.
  bots_.clear();
  world().FindGameObjectsWithTag("Bot", bots_);
  botSpots_.clear();
  for (const GameObject* bot : bots_) botSpots_.push_back(Flat(*bot));
  GameObject* choice = underfoot ? BestHex(at, underfoot, kHopReach, true) : nullptr;
  if (!choice && underfoot) choice = BestHex(at, underfoot, lookRadius, true);
  if (!choice) choice = BestHex(at, underfoot, lookRadius, false);
  if (!choice) return false;
  // Only a hex on this layer is walked to and stood on; one below is only aimed at while falling.
  if (underfoot) {
    target_ = choice->handle();
    targetCrumbleSeen_ = -1.0;
  }
  Go(joystick, Flat(*choice) - at.here);
  return true;
}

// The standing hex within `reach` that scores lowest: near, with floor around it, near the middle
// and away from the bots; on this layer, or with `thisLayer` false one below the feet.
GameObject* Autopilot::BestHex(const Footing& at, const GameObject* underfoot, float reach,
                               bool thisLayer) const {
  float bestScore = std::numeric_limits<float>::infinity();
  GameObject* choice = nullptr;
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    GameObject* t = tiles_[i];
    if (t == underfoot || crumbling_[i] != 0 || OnLayerOf(*t, at.feet) != thisLayer) continue;
    const Vec3 tp = tilePlaces_[i];
    if (!thisLayer && tp.y > at.feet.y) continue;
    const Vec2 p(tp.x, tp.z);
    const float dist = glm::distance(p, at.here);
    if (dist > reach) continue;
    float score = dist - kFloorAround * static_cast<float>(StandingAround(i)) +
                  kMiddlePull * glm::distance(p, arenaMiddle_);
    for (const Vec2 bot : botSpots_)
      if (glm::distance(bot, p) < kCrowdRadius) score += kCrowdCost;
    if (score < bestScore) {
      bestScore = score;
      choice = t;
    }
  }
  return choice;
}

// How many standing hexes in sight lie around tiles_[i], at its height.
int Autopilot::StandingAround(std::size_t i) const {
  if (standingAround_[i] >= 0) return standingAround_[i];
  const Vec3 tp = tilePlaces_[i];
  const Vec2 p(tp.x, tp.z);
  // A neighbour lies less than kNeighbourhood away along x too: the strip of alongX_ a little wider
  // than that holds every one of them, found by halving.
  const float west = tp.x - kStrip;
  const float east = tp.x + kStrip;
  const auto from = std::partition_point(alongX_.begin(), alongX_.end(),
                                         [&](std::size_t k) { return tilePlaces_[k].x < west; });
  const auto to =
      std::partition_point(from, alongX_.end(), [&](std::size_t k) { return tilePlaces_[k].x <= east; });
  int standing = 0;
  for (auto it = from; it != to; ++it) {
    const std::size_t k = *it;
    if (k == i || crumbling_[k] != 0) continue;
    const Vec3 op = tilePlaces_[k];
    if (std::abs(op.y - tp.y) < kSameHeight && glm::distance(Vec2(op.x, op.z), p) < kNeighbourhood)
      ++standing;
  }
  standingAround_[i] = standing;
  return standing;
}

void Autopilot::SteerAlongPath(const Tiles& grid, Vec3 me, FloatingJoystick& joystick) {
  RunnerSpots(world(), bots_, runnerSpots_);
  const std::optional<Vec2> to = PathWayAhead(grid, me, pathKeepAhead, runnerSpots_);
  if (to && glm::length(*to) > kArrived)
    Go(joystick, *to);
  else
    joystick.SetInput(Vec2(0.0f));
}

void Autopilot::Go(FloatingJoystick& joystick, Vec2 direction) {
  const float len = glm::length(direction);
  if (len < 1e-4f) return;
  heading_ = direction / len;
  joystick.SetInput(heading_);
}

}  // namespace crumble::content
