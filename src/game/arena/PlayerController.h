// PlayerController: the one character component shared by the player and every bot.
//
// It turns the steering values Horizontal (world x) and Vertical (world z), each in [-1, 1], into
// movement through the character mover on the same object, every fixed step while canMove:
// a constant fall of gravity·dt per second (also on the ground, pressing the mover down), a hop of
// jumpValue·dt per second for jumpDuration seconds whenever the character leaves the ground, and a run
// of speed·dt per second at full stick. The mover is asked to move by v·dt² (the step enters twice), so
// the tuning values are meaningful only with the fixed step they were chosen for (0.02 s).
// Below world y −66 the character dies once: ON_DIED for the tag "Player", ON_BOT_DIED for "Bot",
// then its object goes. It starts moving on GAME_STARTED; on ON_WIN it freezes where it is, even in
// mid-air, and dances.
// Animation parameters: booleans "isMoving", "isFalling", "isJumping"; triggers "jumpToAir", "dance".
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "game/arena/Constants.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/World.h"

namespace crumble {

class Animator;
class AudioClip;
class CharacterController;
class Name;
class ParticleSystem;

class PlayerController : public Component {
 public:
  static constexpr float kDeathHeight = -66.0f;
  static constexpr float kNoHopAfterLoad =
      0.5f;  // seconds after a scene load in which leaving the ground gives no hop
  static constexpr float kBotLabelHeight = 0.478f;

  // ---- steering, written by the input or a bot brain at any time, read in the fixed step
  float Horizontal = 0;
  float Vertical = 0;

  // ---- settings
  float speed = 2;
  float gravity = 80;
  float jumpValue = 80;
  float jumpDuration = 0.5f;
  std::shared_ptr<AudioClip> jumpSfx;   // player only
  std::shared_ptr<AudioClip> wohooSfx;  // player only, 1 s into a hop if still airborne
  Handle<ParticleSystem> smokeEffect;   // on the character: dust now and then on the ground
  Template lavaEffect;                  // splash where a character dies
  Template landEffectPrefab;            // player only
  Template flyingEffectPrefab;          // player only
  Template namePrefab;                  // carries a Name
  CharacterPacks characterPack = CharacterPacks::HyperCasual;

  // ---- found when first active
  Handle<Animator> animator;
  Handle<CharacterController> characterController;

  // ---- state
  Vec3 moveDirection{0.0f};  // velocity term of the last step, already multiplied once by the step
  float jumpTimer = 0;
  bool jumpOnce = false;
  bool canMove = false;
  float smokeEffectTimer = 2;
  bool isFalling = false;
  Handle<ParticleSystem> landEffect;
  Handle<ParticleSystem> flyingEffect;
  Handle<Name> charName;
  bool isDied = false;
  std::string skinName = "bandit";

  // ---- interface
  // Heard on GAME_STARTED.
  void StartMove() noexcept { canMove = true; }
  void InitializeSkin(const std::string& s);
  // Bots get no label while labels are switched off; the player always does.
  void SetName(const std::string& newName, bool isBot);
  // Heard on ON_WIN.
  void Win();
  void PlayWohooSfx();
  void Move();
  void Rotate();
  void CheckDie();
  void Die();

  // ---- hooks
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 private:
  // What the last turn towards the stick was made from, and the turn it set.
  struct LastTurn {
    bool valid = false;
    const Transform* parent = nullptr;
    Vec3 way{0.0f};
    Quat parentTurn{1.0f, 0.0f, 0.0f, 0.0f};
    Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  };

  [[nodiscard]] bool Grounded() const;
  [[nodiscard]] bool PerformanceModeOn() const;
  void SetAnimBool(std::string_view name, bool value);

  LastTurn lastTurn_;
};

}  // namespace crumble
