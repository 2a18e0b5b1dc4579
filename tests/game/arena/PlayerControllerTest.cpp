/*
 * Drives the controller of the scene's player in fixed steps and checks its position, animator
 * flags and triggers, logged sounds and events. The fixture loads the scene, waits, then keeps a
 * handle to the player; a test sets the stick through Horizontal and Vertical and calls StartMove,
 * without which the steps move nothing. Hop and fall are measured far from the arena, where there
 * is no ground to land on, while landing is tested on the arena itself. The death cases count
 * events with small components subscribed to the EventManager, and read the handle to learn
 * whether the character is gone.
 */
#include <gtest/gtest.h>

#include "game/arena/PlayerController.h"
#include "game/core/EventManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/physics/CharacterController.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

constexpr float kDt = 0.02f;

// Counts the events of one kind. Subscribing and unsubscribing follow the enabled state with the
// same kind and method, so a disabled counter stops counting.
class Counter : public Component {
 public:
  explicit Counter(EventKind kind) : kind_(kind) {}
  void OnEnable() override { EventManager::Subscribe(kind_, *this, &Counter::Hit); }
  void OnDisable() override { EventManager::Unsubscribe(kind_, *this, &Counter::Hit); }
  void Hit() { ++hits; }
  int hits = 0;

 private:
  EventKind kind_;
};

// The game scene with its player; steps are whole fixed steps (one per frame of 0.02 s).
struct ControllerTest : testing::GameFixture {
  ControllerTest() {
    Load();
    Frames(40);  // past the first 0.5 s after the load, in which leaving the ground gives no hop
    player = HandleOf(world.FindWithTag("Player")->GetComponent<PlayerController>());
    // Drops whatever the load and the waiting frames logged, so that the clip lists compared in
    // the tests start empty.
    mixer().ClearLog();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  // Far from the arena: nothing under the character.
  void PutInTheAir(PlayerController& c, float y = 0.0f) {
    c.transform().SetPosition(Vec3(200.0f, y, 200.0f));
  }
  float Y() const { return player->transform().position().y; }
  Animator& anim() const { return *player->animator; }
  Counter& Count(EventKind kind) { return world.CreateObject("counter").AddComponent<Counter>(kind); }

  // Turns false once the character is destroyed, which the death cases rely on; a plain pointer
  // could not tell.
  Handle<PlayerController> player;
};

TEST_F(ControllerTest, FrozenUntilAllowedToMoveWhateverTheSteering) {
  const Vec3 start = player->transform().position();
  player->Horizontal = 1.0f;
  Steps(100);
  EXPECT_EQ(player->transform().position(), start);
  EXPECT_FALSE(player->jumpOnce);
  EXPECT_TRUE(mixer().log().empty());
}

TEST_F(ControllerTest, TheFirstStepAfterStartMoveHopsAndPlaysTheJump) {
  player->StartMove();
  Steps(1);
  EXPECT_TRUE(player->jumpOnce) << "the mover has not moved yet, so it is not grounded";
  EXPECT_TRUE(anim().GetBool("isJumping"));
  EXPECT_EQ(PlayedClips(), std::vector<std::string>{"jump"});
}

TEST_F(ControllerTest, TheHopRisesForItsWindowThenFallsAtAConstantSpeed) {
  PutInTheAir(*player);
  player->Horizontal = 1.0f;
  player->StartMove();
  // The step time enters twice: the value times the step gives a speed, and that times the step
  // gives the distance. At 0.02 s the factor is 0.0004, so a value of 1000 would rise 0.4 a step.
  const float rise = player->jumpValue * kDt * kDt;
  const float fall = player->gravity * kDt * kDt;
  // Rounded, not cut off, because the float quotient may fall just short of a whole number: 0.5 s
  // would have to give 25 steps, not 24.
  const int window = static_cast<int>(std::lround(player->jumpDuration / kDt));
  Steps(window);
  EXPECT_NEAR(Y(), rise * static_cast<float>(window), 1e-3f);
  EXPECT_NEAR(player->transform().position().x,
              200.0f + player->speed * kDt * kDt * static_cast<float>(window), 1e-3f)
      << "steering goes on in the air";
  EXPECT_EQ(anim().TriggerCount("jumpToAir"), 0);
  const float top = Y();
  Steps(10);
  EXPECT_NEAR(Y(), top - 10.0f * fall, 1e-3f);
  EXPECT_EQ(anim().TriggerCount("jumpToAir"), 10) << "fired on every step of the falling phase";
  EXPECT_TRUE(anim().GetBool("isFalling"));
  EXPECT_FALSE(anim().GetBool("isJumping"));
  ASSERT_TRUE(player->flyingEffect);
  EXPECT_TRUE(player->flyingEffect->isPlaying()) << "the player's falling trail";
}

TEST_F(ControllerTest, TheShoutComesOneSecondIntoTheHopOnlyIfStillAirborne) {
  PutInTheAir(*player, 100.0f);  // a long fall: still in the air a second later
  player->StartMove();
  Seconds(1.1);
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"jump", "shout"}));
}

TEST_F(ControllerTest, LeavingTheGroundRightAfterTheLoadGivesNoHop) {
  // The reload brings a new player, so it is looked up by tag again instead of through the
  // fixture's handle. The 2 steps here and the 5 below make 0.14 s, well within the 0.5 s after a
  // load.
  world.LoadSceneNow(1);
  Steps(2);
  PlayerController& fresh = *world.FindWithTag("Player")->GetComponent<PlayerController>();
  fresh.StartMove();
  const float y0 = fresh.transform().position().y;
  Steps(5);
  EXPECT_FALSE(fresh.jumpOnce);
  EXPECT_LT(fresh.transform().position().y, y0) << "it sinks at once while the window runs out";
}

TEST_F(ControllerTest, LandingOnTheFloorEndsTheFallWithDustAndReleasingTheStickKeepsTheFacing) {
  player->StartMove();
  player->Vertical = 1.0f;
  Seconds(1.0);
  ASSERT_TRUE(player->characterController->isGrounded()) << "landed back on the top layer";
  EXPECT_TRUE(anim().GetBool("isMoving"));
  ASSERT_TRUE(player->landEffect);
  EXPECT_GE(player->landEffect->playCount(), 1);
  const Quat facing = player->transform().rotation();
  player->Vertical = 0.0f;
  Steps(3);
  EXPECT_FALSE(anim().GetBool("isMoving"));
  EXPECT_EQ(player->transform().rotation(), facing);
  EXPECT_FALSE(player->jumpOnce);
}

// At a steady stick the character keeps facing the stick's way step after step; turned by other means
// in between, it faces the stick again at the next step, and a new stick is followed at once.
TEST_F(ControllerTest, TheFacingFollowsTheStickWhateverTurnedItBetween) {
  player->StartMove();
  player->Horizontal = 1.0f;
  Steps(5);
  const auto facing = [&] { return player->transform().forward(); };
  EXPECT_NEAR(facing().x, 1.0f, 1e-5f);
  const Quat steady = player->transform().rotation();
  Steps(3);
  EXPECT_EQ(player->transform().rotation(), steady);
  player->transform().SetRotation(glm::angleAxis(glm::radians(180.0f), kWorldUp));
  // Makes sure the half turn really took the character off the stick's way; otherwise the next
  // check would prove nothing.
  ASSERT_LT(facing().x, 0.5f);
  Steps(1);
  EXPECT_EQ(player->transform().rotation(), steady);
  player->Horizontal = 0.0f;
  player->Vertical = -1.0f;
  Steps(1);
  EXPECT_NEAR(facing().z, -1.0f, 1e-5f);
}

// One start height with the expected count of each death event and whether the object is gone
// after the frame. The limit itself still survives, so the cases sit at -66 and -66.001, a gap a
// float at that size can hold.
struct DeathCase {
  const char* name;
  const char* tag;
  float y;
  int died, botDied;
  bool destroyed;
};

void PrintTo(const DeathCase& c, std::ostream* os) {
  *os << c.name;
}

// ControllerTest already brings gtest's Test base, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class DeathTest : public ControllerTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathTest, BelowMinus66TheCharacterDiesOnceAndGoes) {
  const DeathCase& c = GetParam();
  Counter& died = Count(EventKind::ON_DIED);
  Counter& botDied = Count(EventKind::ON_BOT_DIED);
  player->gameObject().SetTag(c.tag);
  // Held exactly where it is put: no fall, no hop.
  player->gravity = 0;
  player->jumpValue = 0;
  PutInTheAir(*player, c.y);
  player->StartMove();
  // Several steps in one frame: the object is removed only at the frame's end.
  world.Frame(5 * kDt);
  // All five steps run with the character at the same height, so a death reported on each step
  // would show up here as 5.
  EXPECT_EQ(died.hits, c.died);
  EXPECT_EQ(botDied.hits, c.botDied);
  EXPECT_EQ(static_cast<bool>(player), !c.destroyed);
}

INSTANTIATE_TEST_SUITE_P(Heights, DeathTest,
                         ::testing::Values(DeathCase{"PlayerAtExactlyMinus66Survives", "Player", -66.0f, 0, 0,
                                                     false},
                                           DeathCase{"PlayerJustBelowDies", "Player", -66.001f, 1, 0, true},
                                           DeathCase{"BotJustBelowDies", "Bot", -66.001f, 0, 1, true},
                                           DeathCase{"UntaggedGoesSilently", "Untagged", -70.0f, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, OnAWinEveryCharacterFreezesInTheAirAndDances) {
  PutInTheAir(*player, 3.0f);
  player->StartMove();
  Steps(30);
  EventManager::Instance->TriggerEvent(EventKind::ON_WIN);
  // Read after the event with no step between, so the freeze has to hold from the event on. The
  // 100 steps that follow also show that the dance is triggered once and not on each step.
  const Vec3 at = player->transform().position();
  Steps(100);
  EXPECT_EQ(player->transform().position(), at);
  EXPECT_FALSE(player->canMove);
  EXPECT_EQ(player->gravity, 0.0f);
  EXPECT_EQ(anim().TriggerCount("dance"), 1);
}

}  // namespace
}  // namespace crumble
