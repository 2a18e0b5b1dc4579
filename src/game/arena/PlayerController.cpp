/*
 * Drives a character from the fixed step. Move picks one of three phases (grounded, hop window,
 * falling) and asks the CharacterController to move, then Rotate faces the stick and CheckDie
 * tests the height. The phases share jumpTimer, jumpOnce and isFalling, which are reset on the
 * ground so that the next drop starts a new hop. GAME_STARTED opens the step through canMove and
 * ON_WIN closes it. Start has to find the mover first, since without it the character counts as
 * airborne and stays put.
 */
#include "game/arena/PlayerController.h"

#include <cstring>

#include "game/arena/CameraFollow.h"
#include "game/arena/CharacterMeshManager.h"
#include "game/arena/Name.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Random.h"
#include "platform/physics/CharacterController.h"

namespace crumble {
namespace {
// Offsets in the character's local space, used after the effect is parented to it.
constexpr Vec3 kLandEffectOffset{-0.00714285f, -0.7131429f, 0.02142838f};
constexpr Vec3 kFlyingEffectOffset{-0.01833339f, -0.6625f, -0.008333126f};

template <class T>
bool SameBits(const T& a, const T& b) noexcept {
  // Compares bytes, so 0.0f and -0.0f differ; in Rotate that costs no more than a repeated LookAt.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void PlaySfx(const std::shared_ptr<AudioClip>& clip) {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(clip, 1.0f);
}
}  // namespace

// ============================================================================ hooks

void PlayerController::Start() {
  animator = HandleOf(gameObject().GetComponentInChildren<Animator>());
  characterController = HandleOf(gameObject().GetComponent<CharacterController>());
  if (gameObject().CompareTag("Player"))
    if (auto* follow = world().FindObjectOfType<CameraFollow>()) follow->SetTarget(transform());
}

void PlayerController::OnEnable() {
  EventManager::Subscribe(EventKind::GAME_STARTED, *this, &PlayerController::StartMove);
  EventManager::Subscribe(EventKind::ON_WIN, *this, &PlayerController::Win);
}
void PlayerController::OnDisable() {
  EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &PlayerController::StartMove);
  EventManager::Unsubscribe(EventKind::ON_WIN, *this, &PlayerController::Win);
}

void PlayerController::FixedUpdate() {
  if (!canMove) return;
  Move();
  Rotate();
  // Last, because it may destroy this object.
  CheckDie();
}

std::span<const NamedMethod> PlayerController::CallableMethods() const {
  // The name has to match the string Move passes to Invoke.
  static constexpr NamedMethod kMethods[] = {Callable<&PlayerController::PlayWohooSfx>("PlayWohooSfx")};
  return kMethods;
}

// ============================================================================ the physics step

bool PlayerController::Grounded() const {
  const CharacterController* mover = characterController.get();
  return mover && mover->isGrounded();
}

bool PlayerController::PerformanceModeOn() const {
  return GameManager::Instance && GameManager::Instance->PerformanceMode();
}

void PlayerController::SetAnimBool(std::string_view name, bool value) {
  if (!world().drawn()) return;  // only the figure's pose reads them (content/Figures)
  if (Animator* a = animator.get()) a->SetBool(name, value);
}

void PlayerController::Move() {
  const float dt = time().deltaTime();
  const bool isPlayer = gameObject().CompareTag("Player");
  Vec3 v = Vec3(Horizontal, 0.0f, Vertical) * speed;
  moveDirection = v;

  if (Grounded()) {
    SetAnimBool("isMoving", Vertical != 0.0f || Horizontal != 0.0f);
    SetAnimBool("isFalling", false);
    if (isFalling) {  // a landing
      isFalling = false;
      if (isPlayer) {
        // Made on the first landing and reused afterwards; as a child of the character it moves
        // along with it.
        if (!landEffect && landEffectPrefab.valid()) {
          GameObject& fx = world().Instantiate(landEffectPrefab, &transform());
          landEffect = HandleOf(fx.GetComponentInChildren<ParticleSystem>());
          fx.transform().SetLocalPosition(kLandEffectOffset);
        }
        if (ParticleSystem* fx = landEffect.get()) fx->Play();
        if (ParticleSystem* fx = flyingEffect.get()) fx->Stop();
      }
    }
    // Reopens the hop window for the next time the ground is lost.
    jumpTimer = 0;
    jumpOnce = false;
    if (!PerformanceModeOn()) {
      // Counts time on the ground only. From its initial 2 the first puff comes after about 2 s,
      // the later ones 2 to 3 s apart.
      smokeEffectTimer -= dt;
      if (smokeEffectTimer < 0) {
        if (ParticleSystem* fx = smokeEffect.get()) fx->Play();
        smokeEffectTimer = random().Range(2.0f, 3.0f);
      }
    }
  } else if (jumpTimer < jumpDuration) {  // the hop window
    // Just after a load jumpOnce stays false while jumpTimer still runs, so the character falls.
    // If it leaves the ground at 0.3 s, the hop starts at about 0.5 s with roughly 0.3 s of the
    // window left.
    if (!jumpOnce && time().timeSinceLevelLoad() > kNoHopAfterLoad) {
      jumpOnce = true;
      SetAnimBool("isJumping", true);
      if (isPlayer) {
        // The hop window is shorter than this delay by default, so PlayWohooSfx checks for ground
        // again when it runs.
        Invoke("PlayWohooSfx", 1.0f);
        PlaySfx(jumpSfx);
      }
    }
    // At 0.02 s a step, the default 0.5 s window lasts about 25 steps.
    jumpTimer += dt;
  } else {  // falling
    SetAnimBool("isJumping", false);
    SetAnimBool("isFalling", true);
    if (Animator* a = animator.get()) a->SetTrigger("jumpToAir");
    // Needed for the vertical term below to switch from rise to fall.
    jumpOnce = false;
    isFalling = true;
    if (!PerformanceModeOn() && isPlayer) {
      if (!flyingEffect && flyingEffectPrefab.valid()) {
        GameObject& fx = world().Instantiate(flyingEffectPrefab, &transform());
        fx.transform().SetLocalPosition(kFlyingEffectOffset);
        flyingEffect = HandleOf(fx.GetComponentInChildren<ParticleSystem>());
      }
      if (ParticleSystem* fx = flyingEffect.get(); fx && !fx->isPlaying()) fx->Play();
    }
  }

  // The vertical term never accumulates: a constant rise during the hop, a constant fall otherwise.
  v.y = jumpOnce ? jumpValue : -gravity;
  // At speed 2, full stick and a step of 0.02 s, this stores 0.04 and the mover is asked for
  // 0.0008. A fall at gravity 80 stores -1.6 and asks for -0.032.
  moveDirection = v * dt;
  if (CharacterController* mover = characterController.get()) mover->Move(moveDirection * dt);
}

void PlayerController::Rotate() {
  if (Horizontal == 0.0f && Vertical == 0.0f) return;  // keeps its facing
  Transform& t = transform();
  const Vec3 here = t.position();
  const Vec3 target = here + Vec3(Horizontal, 0.0f, Vertical);
  // The turn depends on the way looked (as LookAt works it out from here), the parent's turn and
  // nothing else: asked again for the same, bit for bit, it would set the same turn, and nothing has
  // turned the character since, so it is left as it stands. A run at a steady stick asks so nearly
  // every step.
  const Vec3 way = target - here;
  // Without a parent the identity turn stands in, so the comparison below still works.
  const Quat parentTurn = t.parent() ? t.parent()->rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
  // The last test fails when something else has turned the character, and LookAt then runs again.
  if (lastTurn_.valid && lastTurn_.parent == t.parent() && SameBits(lastTurn_.way, way) &&
      SameBits(lastTurn_.parentTurn, parentTurn) && SameBits(lastTurn_.turn, t.localRotation()))
    return;
  t.LookAt(target, kWorldUp);
  // Recorded after LookAt, so that it holds the resulting turn.
  lastTurn_ = {true, t.parent(), way, parentTurn, t.localRotation()};
}

void PlayerController::CheckDie() {
  // isDied keeps a further step from raising the death event twice while the object still exists.
  if (transform().position().y < kDeathHeight && !isDied) Die();
}

void PlayerController::Die() {
  isDied = true;
  // Created without a parent, so the splash does not go with the character.
  if (!PerformanceModeOn() && lavaEffect.valid())
    world().Instantiate(lavaEffect, transform().position(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (gameObject().CompareTag("Player")) {
    if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::ON_DIED);
  } else if (gameObject().CompareTag("Bot")) {
    if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::ON_BOT_DIED);
  }
  // Comes after the splash and the event, which still need the object's position and tag.
  world().Destroy(gameObject());
}

// ============================================================================ the rest

void PlayerController::Win() {
  // This also stops CheckDie, so a winner can no longer die by height.
  canMove = false;
  gravity = 0;
  if (Animator* a = animator.get()) a->SetTrigger("dance");
}

void PlayerController::PlayWohooSfx() {
  if (!Grounded()) PlaySfx(wohooSfx);
}

void PlayerController::InitializeSkin(const std::string& s) {
  // Kept even when there is no mesh manager to apply it.
  skinName = s;
  if (CharacterMeshManager::instance)
    CharacterMeshManager::instance->InitializeSkin(gameObject(), s, characterPack);
}

void PlayerController::SetName(const std::string& newName, bool isBot) {
  // With names off, this leaves a bot's existing label untouched as well.
  if (isBot && GameManager::Instance && !GameManager::Instance->NamesOn()) return;
  // The search includes inactive children, so a second call renames the label instead of adding
  // another.
  if (Name* existing = gameObject().GetComponentInChildren<Name>(true)) {
    charName = HandleOf(existing);
    existing->SetName(newName);
    return;
  }
  if (!namePrefab.valid()) return;
  GameObject& label = world().Instantiate(namePrefab, &transform());
  Name* name = label.GetComponentInChildren<Name>(true);
  charName = HandleOf(name);
  if (name) name->SetName(newName);
  // Applies to newly made labels only; x and z stay as the prefab has them.
  if (isBot) {
    const Vec3 p = label.transform().localPosition();
    label.transform().SetLocalPosition(Vec3(p.x, kBotLabelHeight, p.z));
  }
}

}  // namespace crumble
