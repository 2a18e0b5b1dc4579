#include "bots/AI.h"

#include <cmath>
#include <limits>

#include "arena/CharacterMeshManager.h"
#include "arena/Hex.h"
#include "arena/PlayerController.h"
#include "core/EventManager.h"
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

// AngleDegrees(a, b) < limit, decided as AngleDegrees decides it. The cosine settles every angle
// but those within a hair of the limit, and only those pay for the arc cosine.
class AngleBelow {
 public:
  explicit AngleBelow(float limitDegrees) noexcept
      : limit_(limitDegrees), cosLimit_(std::cos(limitDegrees * kDegToRad)) {}

  [[nodiscard]] bool operator()(Vec3 a, Vec3 b) const noexcept {
    const float denom = glm::length(a) * glm::length(b);
    if (denom < 1e-15f) return 0.0f < limit_;
    const float c = glm::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    if (c > cosLimit_ + kMargin) return limit_ > 0.0f;
    if (c < cosLimit_ - kMargin) return limit_ >= 180.0f;
    return glm::degrees(std::acos(c)) < limit_;
  }

 private:
  static constexpr float kMargin = 1e-4f;  // far above the rounding of acos and of the cosine
  float limit_;
  float cosLimit_;
};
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
  hexCenter = Vec3(kArenaMiddle.x, transform().position().y, kArenaMiddle.y);
}

void AI::FindTiles() {
  safeTiles.clear();
  const Vec3 centre = ground ? ground->transform().position() : transform().position();
  QueryHexes(centre);
  const Vec3 position = transform().position();
  const Vec3 forward = transform().forward();
  // Each tile found re-picks the nearest of those found so far and draws a new aim. Nothing moves
  // during the search, so the nearest so far is carried along instead of rescanning the list: the
  // same choice, one distance per tile instead of a pass over all of them.
  float nearest = std::numeric_limits<float>::infinity();
  const GameObject* aimTile = nullptr;  // whose bounds `aim` holds
  Aabb aim;
  bool aimable = false;
  bool aimed = false;
  Vec3 point(0.0f);
  const AngleBelow inCone(searchAngle * 0.5f);
  const GameObject* judged = nullptr;  // a tile's colliders come one after the other: judge it once
  bool qualifies = false;
  float d = 0.0f;
  for (GameObject* tile : found_) {
    if (tile != judged) {
      judged = tile;
      const Vec3 tilePosition = tile->transform().position();
      const Vec3 toTile = NormalizedOrZero(tilePosition - position);
      const Hex* hex = inCone(forward, toTile) ? tile->GetComponent<Hex>() : nullptr;
      qualifies = hex && !hex->isDissapearing;
      if (qualifies) d = glm::distance(tilePosition, position);
    }
    if (!qualifies) continue;
    safeTiles.push_back(tile->handle());
    if (d <= nearest) {  // on equal distances the later one wins
      nearest = d;
      closestTile = safeTiles.back();
    }
    GameObject* target = closestTile.get();
    if (target != aimTile) {
      aimTile = target;
      aimable = target && AimBounds(*target, aim);
    }
    if (aimable) {
      point = RandomPointInBounds(random(), aim);
      aimed = true;
    }
  }
  // Only the last aim is kept: the earlier points are still drawn, so the generator moves on the same.
  if (aimed) directionToMove = NormalizedOrZero(point - position);
}

void AI::FindClosestTile() {
  const Vec3 position = transform().position();
  float best = std::numeric_limits<float>::infinity();
  for (const Handle<GameObject>& tile : safeTiles) {
    GameObject* t = tile.get();
    if (!t) continue;
    const float d = glm::distance(t->transform().position(), position);
    if (d <= best) {  // on equal distances the later one wins
      best = d;
      closestTile = tile;
    }
  }
  Aabb bounds;
  if (!closestTile || !AimBounds(*closestTile, bounds)) return;
  const Vec3 point = RandomPointInBounds(random(), bounds);
  directionToMove = NormalizedOrZero(point - position);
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
  if (isBoundConscious) {
    const Vec3 c = NormalizedOrZero(hexCenter - position);
    const float dist = glm::distance(hexCenter, position);
    if (Grounded() || closestTile || !safeTiles.empty()) {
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

// ============================================================================ helpers

void AI::Stop() {
  if (PlayerController* c = controller.get()) {
    c->Horizontal = 0;
    c->Vertical = 0;
  }
}

Vec3 AI::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  if (!angleIsGlobal) {
    const Vec3 f = transform().forward();
    angleInDegrees += glm::degrees(std::atan2(f.x, f.z));  // the turn about the vertical axis
  }
  const float a = angleInDegrees * kDegToRad;
  return {std::sin(a), 0.0f, std::cos(a)};
}

// ============================================================================ physics

void AI::QueryHexes(Vec3 centre) {
  Physics::Of(world()).OverlapSphere(centre, searchRadius, hexMask, colliders_, QueryTriggers::Include,
                                     nearby_);
  found_.clear();
  for (Collider* c : colliders_) found_.push_back(&c->gameObject());
}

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
