#include "game/bots/Bot.h"

#include "game/arena/PlayerController.h"
#include "game/bots/AI.h"
#include "game/core/EventManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"

namespace crumble {

Vec2 Bot::OppositeDirection(Vec2 d) noexcept {
  // Exact comparisons are sound: every value compared is a copy of one of the constants below.
  struct Pair {
    Vec2 from, to;
  };
  static constexpr Pair kOpposites[] = {
      {Vec2(1.0f, 0.0f), Vec2(-1.0f, 0.0f)},  {Vec2(-1.0f, 0.0f), Vec2(1.0f, 0.0f)},
      {Vec2(0.5f, 0.8f), Vec2(-0.5f, -0.8f)}, {Vec2(0.3f, -0.9f), Vec2(-0.5f, 0.9f)},
      {Vec2(-0.5f, -0.8f), Vec2(0.5f, 0.8f)}, {Vec2(-0.5f, 0.9f), Vec2(0.3f, -0.9f)},
  };
  for (const Pair& p : kOpposites)
    if (p.from == d) return p.to;
  return d;
}

bool Bot::DrawWandering(Random& random, float share) {
  if (share <= 0.0f) return false;
  if (share >= 1.0f) return true;
  return random.Value() < share;
}

Bot& Bot::TakeOver(GameObject& character) {
  // Disabled before its start-up, the tile-seeker never subscribes to GAME_STARTED.
  if (AI* ai = character.GetComponent<AI>()) ai->SetEnabled(false);
  if (Bot* existing = character.GetComponent<Bot>()) return *existing;
  return character.AddComponent<Bot>();
}

void Bot::Start() {
  controller = HandleOf(gameObject().GetComponent<PlayerController>());
}

void Bot::OnEnable() {
  EventManager::Subscribe(EventKind::GAME_STARTED, *this, &Bot::OnGameStarted);
}

void Bot::OnDisable() {
  EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &Bot::OnGameStarted);
}

std::span<const NamedMethod> Bot::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&Bot::Stop>("Stop")};
  return kMethods;
}

void Bot::OnGameStarted() {
  PlayerController* c = controller.get();
  if (!c) return;
  // Draws in [-1, 1): -1 or 0 on each axis, so the opening run is one of three pairs, or none.
  c->Vertical = static_cast<float>(random().Range(-1, 1));
  c->Horizontal = static_cast<float>(random().Range(-1, 1));
  Invoke("Stop", static_cast<float>(random().Range(1, 2)));
}

void Bot::Stop() {
  PlayerController* c = controller.get();
  if (!c) return;
  c->Vertical = 0.0f;
  c->Horizontal = 0.0f;
}

void Bot::Apply(Vec2 d) {
  PlayerController* c = controller.get();
  if (!c) return;
  c->Vertical = d.x;
  c->Horizontal = d.y;
}

void Bot::OnTriggerEnter(Component& other) {
  // Only sequences stop here: a pending delayed Stop from the start of play stays scheduled.
  StopAllSequences();
  Stop();
  if (other.gameObject().CompareTag("BotsBound"))
    StartSequence(SelectOppositeDirection());
  else
    StartSequence(SelectDirection());
}

Sequence Bot::SelectDirection() {
  for (int pick = 0; pick < kPicks; ++pick) {
    currentDirection =
        directions[static_cast<std::size_t>(random().Range(0, static_cast<int>(directions.size())))];
    Apply(currentDirection);
    co_await Wait(random().Range(kMinHoldSeconds, kMaxHoldSeconds));
  }
}

Sequence Bot::SelectOppositeDirection() {
  currentDirection = OppositeDirection(currentDirection);
  Apply(currentDirection);
  co_await Wait(random().Range(kMinHoldSeconds, kMaxHoldSeconds));
  StartSequence(SelectDirection());
}

}  // namespace crumble
