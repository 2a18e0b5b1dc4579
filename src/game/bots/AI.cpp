#include "game/bots/AI.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include "game/arena/CharacterMeshManager.h"
#include "game/arena/Hex.h"
#include "game/arena/PathGuide.h"
#include "game/arena/PlayerController.h"
#include "game/arena/Tiles.h"
#include "game/core/EventManager.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace crumble {
namespace {
constexpr float kDegToRad = 0.017453292f;

Vec3 NormalizedOrZero(Vec3 v) {
  const float len2 = glm::dot(v, v);
  return len2 > 0.0f ? v / std::sqrt(len2) : Vec3(0.0f);
}

// AngleDegrees(forward, b) < limit, decided as AngleDegrees decides it. The cosine settles every
// angle but those within a hair of the limit, and only those pay for the arc cosine.
class AngleBelow {
 public:
  // cosLimit: CosOf(limitDegrees).
  AngleBelow(Vec3 forward, float limitDegrees, float cosLimit) noexcept
      : forward_(forward), forwardLength_(glm::length(forward)), limit_(limitDegrees), cosLimit_(cosLimit) {}
  [[nodiscard]] static float CosOf(float limitDegrees) noexcept { return std::cos(limitDegrees * kDegToRad); }

  [[nodiscard]] bool operator()(Vec3 b) const noexcept {
    const float denom = forwardLength_ * glm::length(b);
    if (denom < 1e-15f) return 0.0f < limit_;
    const float c = glm::clamp(glm::dot(forward_, b) / denom, -1.0f, 1.0f);
    if (c > cosLimit_ + kMargin) return limit_ > 0.0f;
    if (c < cosLimit_ - kMargin) return limit_ >= 180.0f;
    return glm::degrees(std::acos(c)) < limit_;
  }
  // The same decision for the direction toTile / d (toTile of squared length length2 and length d),
  // mostly without making the direction: a cosine worked out straight from toTile is off the one
  // above by a few roundings, far inside kSlack, so where it clears the limit by kSlack the decision
  // above is already known.
  [[nodiscard]] bool Towards(Vec3 toTile, float length2, float d) const noexcept {
    const float denom = forwardLength_ * d;
    if (denom > 1e-6f) {
      const float c = glm::dot(forward_, toTile) / denom;
      if (c > cosLimit_ + kSlack) return limit_ > 0.0f;
      if (c < cosLimit_ - kSlack) return limit_ >= 180.0f;
    }
    return (*this)(length2 > 0.0f ? toTile / d : Vec3(0.0f));
  }

 private:
  static constexpr float kMargin = 1e-4f;  // far above the rounding of acos and of the cosine
  static constexpr float kSlack = 2.0f * kMargin;
  Vec3 forward_;
  float forwardLength_;
  float limit_;
  float cosLimit_;
};

// Rewrites the list of tiles found, which is mostly last frame's in the same order: the list is kept
// as it stands while it agrees, and from the first difference on its handles are taken over from the
// rest of the old list wherever they come again a little further on, so that only new tiles make
// new handles.
class SafeTilesWriter {
 public:
  SafeTilesWriter(std::vector<Handle<GameObject>>& list, std::vector<Handle<GameObject>>& tail) noexcept
      : list_(list), tail_(tail) {}

  // The tile, `copies` times over.
  void Add(GameObject& tile, std::size_t copies) {
    for (; copies > 0; --copies) {
      if (agrees_) {
        if (listed_ < list_.size() && list_[listed_].get() == &tile) {
          ++listed_;
          continue;
        }
        tail_.assign(std::make_move_iterator(list_.begin() + static_cast<std::ptrdiff_t>(listed_)),
                     std::make_move_iterator(list_.end()));
        list_.resize(listed_);
        agrees_ = false;
      }
      const std::size_t end = std::min(tail_.size(), next_ + kLookAhead);
      std::size_t k = next_;
      while (k < end && tail_[k].get() != &tile) ++k;
      if (k < end) {
        list_.push_back(std::move(tail_[k]));  // a moved-from handle reads as null: never taken twice
        next_ = k + 1;
      } else {
        list_.push_back(tile.handle());
      }
    }
  }
  void Finish() {
    if (agrees_) list_.resize(listed_);
    tail_.clear();
  }

 private:
  static constexpr std::size_t kLookAhead = 8;  // how far on an old tile is looked for
  std::vector<Handle<GameObject>>& list_;
  std::vector<Handle<GameObject>>& tail_;
  std::size_t listed_ = 0;  // while it agrees, the old entries kept so far
  std::size_t next_ = 0;    // then, where the look in the old list's rest starts
  bool agrees_ = true;
};

// How many draws RandomPointInBounds takes from the generator for these bounds.
std::uint64_t DrawsFor(const Aabb& b) noexcept {
  return Random::DrawsOfRange(b.min.x, b.max.x) + Random::DrawsOfRange(b.min.y, b.max.y) +
         Random::DrawsOfRange(b.min.z, b.max.z);
}
}  // namespace

// ============================================================================ set-up

void AI::SetProfile(const BotProfile& profile) {
  searchDelay = random().Range(profile.minSearchDelay, profile.maxSearchDelay);
  searchRadius = profile.searchRadius;
  isBoundConscious = profile.boundConsiousness;
  minStoppingDistance = profile.minStoppingDistance;
  maxStoppingDistance = profile.maxStoppingDistance;
  minSuicideTime = profile.minSuicideTime;
  maxSuicideTime = profile.maxSuicideTime;
}

void AI::Start() {
  controller = HandleOf(gameObject().GetComponent<PlayerController>());
  EventManager::Subscribe(EventKind::GAME_STARTED, *this, &AI::OnGameStarted);
  if (CharacterMeshManager::instance && controller)
    CharacterMeshManager::instance->InitializeRandomSkin(gameObject(), controller->characterPack);
  InitializeValues();
}

void AI::OnDisable() {
  EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &AI::OnGameStarted);
}

void AI::InitializeValues() {
  stoppingDistance = random().Range(minStoppingDistance, maxStoppingDistance);
  suicideTimer = random().Range(minSuicideTime, maxSuicideTime);
}

// ============================================================================ every frame

void AI::Update() {
  // A timer of exactly 0 never runs out; any other keeps falling below 0.
  if (suicideTimer != 0.0f) suicideTimer -= time().deltaTime();
  HexCenter();
  FindTiles();
}

void AI::HexCenter() {
  hexCenter = Vec3(arenaMiddle.x, transform().position().y, arenaMiddle.y);
}

void AI::FindTiles() {
  const Vec3 centre = ground ? ground->transform().position() : transform().position();
  if (!physics_) physics_ = &Physics::Of(world());
  const bool kept =
      physics_->OverlapSphereKept(centre, searchRadius, hexMask, QueryTriggers::Include, nearby_, colliders_);
  const Vec3 position = transform().position();
  const float halfAngle = searchAngle * 0.5f;
  if (halfAngle != coneHalfAngle_) {
    coneHalfAngle_ = halfAngle;
    coneCos_ = AngleBelow::CosOf(halfAngle);
  }
  const AngleBelow inCone(transform().forward(), halfAngle, coneCos_);
  // Each collider found re-picks the nearest tile of those found so far and draws a new aim into it.
  // Nothing moves during the search, so the nearest so far is carried along instead of rescanning the
  // list: the same choice, one distance per tile instead of a pass over all of them. Only the last aim
  // is kept; the earlier ones are not worked out, but the generator moves on by their draws all the
  // same. A tile's colliders come one after the other: a run of them is judged once, and its later
  // colliders only re-pick the same tile and draw the same aim again (two runs of one tile, split by
  // colliders not found, come to the same as one run of them all).
  float nearest = std::numeric_limits<float>::infinity();
  GameObject* closest = closestTile.get();  // the nearest so far, as closestTile would read
  const GameObject* aimTile = nullptr;      // whose bounds `aim` holds
  Aabb aim;                                 // once aimed, the bounds of the last aim
  bool aimable = false;
  bool aimed = false;
  std::uint64_t aimDraws = 0;   // the draws an aim into `aim` takes
  std::uint64_t lastDraws = 0;  // those of the last aim
  std::uint64_t allDraws = 0;   // the draws of all the aims, the last one's included
  // Whether the tile qualifies; a qualifying tile re-picks the nearest and draws its aims.
  auto consider = [&](GameObject & tile, Vec3 tilePosition, const Hex* hex, std::size_t copies)
      __attribute__((always_inline)) {
    if (!hex || hex->isDissapearing) return false;
    const Vec3 toTile = tilePosition - position;
    const float length2 = glm::dot(toTile, toTile);
    const float d = std::sqrt(length2);  // the distance, as glm::distance works it out
    if (!inCone.Towards(toTile, length2, d)) return false;
    if (d <= nearest) {  // on equal distances the later one wins
      nearest = d;
      closest = &tile;
    }
    if (closest != aimTile) {
      aimTile = closest;
      aimable = closest && AimBounds(*closest, aim);
      if (aimable) aimDraws = DrawsFor(aim);
    }
    if (aimable) {
      allDraws += copies * aimDraws;
      lastDraws = aimDraws;
      aimed = true;
    }
    return true;
  };
  if (kept) {
    // The floor around the bot, read straight from the kept answers.
    if (nearby_.fills != keptFills_) KeepTiles();
    auto considerKept = [&](std::uint32_t k, std::uint32_t copies) __attribute__((always_inline)) {
      KeptTile& t = keptTiles_[k];
      GameObject& tile = *t.object;
      if (tile.destroyPending()) return false;  // not found: its colliders leave with it
      const Transform& placement = tile.transform();
      if (placement.version() != t.version) {
        t.position = placement.position();
        t.version = placement.version();
      }
      return consider(tile, t.position, t.hex, copies);
    };
    if (nearby_.answers != keptAnswers_) KeepHits();
    bool any = false;
    for (HitRun& run : hitRuns_) {
      run.found = considerKept(run.tile, run.copies);
      any |= run.found;
    }
    foundAny_ = any;
    safeStale_ = true;  // the handles are made only when asked for
  } else {
    SafeTilesWriter safe(safeTiles_, safeTail_);
    const std::size_t n = colliders_.size();
    for (std::size_t i = 0; i < n;) {
      GameObject* tile = &colliders_[i]->gameObject();
      std::size_t copies = 1;  // the tile's colliders in this run
      while (i + copies < n && &colliders_[i + copies]->gameObject() == tile) ++copies;
      i += copies;
      if (consider(*tile, tile->transform().position(), tile->GetComponent<Hex>(), copies))
        safe.Add(*tile, copies);
    }
    safe.Finish();
    safeStale_ = false;
  }
  if (closest != closestTile.get()) closestTile = closest->handle();
  if (aimed) {
    random().Discard(allDraws - lastDraws);
    directionToMove = NormalizedOrZero(RandomPointInBounds(random(), aim) - position);
  }
}

const std::vector<Handle<GameObject>>& AI::safeTiles() {
  if (safeStale_) {
    safeTiles_.clear();
    for (const HitRun& run : hitRuns_)
      if (run.found) safeTiles_.insert(safeTiles_.end(), run.copies, keptTiles_[run.tile].handle);
    safeStale_ = false;
  }
  return safeTiles_;
}

void AI::KeepTiles() {
  keptFills_ = nearby_.fills;
  keptAnswers_ = nearby_.answers - 1;  // the runs of hits are made again with the tiles
  keptTiles_.clear();
  keptTileOf_.clear();
  const std::size_t n = nearby_.size();
  for (std::size_t i = 0; i < n; ++i) {
    GameObject& tile = Physics::ColliderOf(nearby_.UserAt(i)).gameObject();
    if (keptTiles_.empty() || keptTiles_.back().object != &tile) {
      const Transform& placement = tile.transform();
      keptTiles_.push_back(
          {&tile, tile.GetComponent<Hex>(), placement.position(), placement.version(), tile.handle()});
    }
    keptTileOf_.push_back(static_cast<std::uint32_t>(keptTiles_.size() - 1));
  }
}

void AI::KeepHits() {
  keptAnswers_ = nearby_.answers;
  hitRuns_.clear();
  const std::uint32_t* tileOf = keptTileOf_.data();
  for (const std::uint32_t i : nearby_.HitEntries()) {
    const std::uint32_t k = tileOf[i];
    if (!hitRuns_.empty() && hitRuns_.back().tile == k) {
      ++hitRuns_.back().copies;
    } else {
      hitRuns_.push_back({k, 1, false});
    }
  }
}

Vec3 AI::RandomPointInBounds(Random& random, const Aabb& bounds) {
  const float x = random.Range(bounds.min.x, bounds.max.x);
  const float y = random.Range(bounds.min.y, bounds.max.y);
  const float z = random.Range(bounds.min.z, bounds.max.z);
  return {x, y, z};
}

// ============================================================================ decisions

void AI::OnGameStarted() {
  decidedDir = directions[static_cast<std::size_t>(random().Range(0, static_cast<int>(directions.size())))];
  StartSequence(SearchTilesWithDelay(searchDelay));
}

Sequence AI::SearchTilesWithDelay(float delay) {
  for (;;) {
    MoveToDirection();
    co_await Wait(delay);
  }
}

void AI::MoveToDirection() {
  const Vec3 position = transform().position();
  if (const Tiles* grid = path.get(); grid && isBoundConscious) {
    decidedDir = PathStep(*grid, position);
  } else if (isBoundConscious) {
    const Vec3 c = NormalizedOrZero(hexCenter - position);
    const float dist = glm::distance(hexCenter, position);
    if (Grounded() || closestTile || (safeStale_ ? foundAny_ : !safeTiles_.empty())) {
      decidedDir = Vec2(directionToMove.x, directionToMove.z);
    } else if (!(dist < stoppingDistance)) {
      decidedDir = Vec2(c.x, c.z);
    }
  }
  if (suicideTimer < 0.0f) {
    const Vec3 away = NormalizedOrZero(position - hexCenter);
    decidedDir = Vec2(away.x, away.z);
  }
  if (PlayerController* c = controller.get()) {
    c->Vertical = decidedDir.y;
    c->Horizontal = decidedDir.x;
  }
}

Vec2 AI::PathStep(const Tiles& grid, Vec3 position) {
  RunnerSpots(world(), runners_, runnerSpots_);
  const std::optional<Vec2> to = PathWayAhead(grid, position, stoppingDistance, runnerSpots_);
  const float dist = to ? glm::length(*to) : 0.0f;
  if (dist < 1e-3f) return Vec2(0.0f);
  // Paced to be there by the next decision, and no faster than a full stick.
  const PlayerController* c = controller.get();
  const float reach = (c ? c->speed : 0.0f) * time().fixedDeltaTime() * searchDelay;
  const float pace = reach > dist ? dist / reach : 1.0f;
  return *to / dist * pace;
}

// ============================================================================ physics

bool AI::AimBounds(const GameObject& tile, Aabb& bounds) {
  // The solid collider of the tile (the surface characters stand on), not its touch volume. The
  // tile's own colliders come first in the search of its children, and it usually holds the one.
  if (tile.activeInHierarchy()) {
    // The first collider answers for nearly every tile, without listing them all.
    if (const Collider* first = tile.GetComponent<Collider>();
        first && !first->isTrigger() && first->inWorld()) {
      bounds = first->bounds();
      return true;
    }
    tileColliders_.clear();
    tile.GetComponents<Collider>(tileColliders_);
    for (const Collider* c : tileColliders_) {
      if (c->isTrigger() || !c->inWorld()) continue;
      bounds = c->bounds();
      return true;
    }
  }
  tileColliders_.clear();
  tile.GetComponentsInChildren<Collider>(tileColliders_);
  for (const Collider* c : tileColliders_) {
    if (c->isTrigger() || !c->inWorld()) continue;
    bounds = c->bounds();
    return true;
  }
  return false;
}

bool AI::Grounded() const {
  const PlayerController* c = controller.get();
  const CharacterController* mover = c ? c->characterController.get() : nullptr;
  return mover && mover->isGrounded();
}

}  // namespace crumble
