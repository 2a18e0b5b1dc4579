/*
 * Loads the game scene and checks how the player's character is picked, dressed, labelled, steered
 * and followed by the camera. Tests that need a stored look or trophy level write the preference
 * before Load(), then step frames and find the character by its tag. The lookup is repeated
 * because a change of look puts a new object in the old one's place. The label, steering and
 * camera tests share a fixture whose constructor has already loaded the scene, and they drive the
 * components directly or through the event bus.
 */
#include <gtest/gtest.h>

#include "game/arena/CameraFollow.h"
#include "game/arena/CharactersManager.h"
#include "game/arena/Name.h"
#include "game/arena/PlayerController.h"
#include "game/arena/PlayerInput.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/engine/Rendering.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/WorldLabel.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

struct CharactersTest : testing::GameFixture {
  // Searched afresh at each call, so it finds a replacement character and gives null once the
  // player has fallen.
  GameObject* Player() const { return world.FindWithTag("Player"); }
  // Dereferences both lookups unchecked, so a tagged player with a skinned mesh below it must
  // exist.
  const SkinnedMeshRenderer& Body() const { return *Player()->GetComponentInChildren<SkinnedMeshRenderer>(); }
};

TEST_F(CharactersTest, FirstLaunchSpawnsTheWhiteStickmanAtTheSpawnPoint) {
  Load();
  Frames(1);
  ASSERT_NE(Player(), nullptr);
  // An exact comparison, so the character must not have moved at all by the end of the first
  // frame.
  EXPECT_EQ(Player()->transform().position(), Vec3(8.72f, 9.63f, 3.02f));
  EXPECT_EQ(Player()->GetComponent<PlayerController>()->characterPack, CharacterPacks::Stickman);
  EXPECT_EQ(Body().material()->name, "stickman_white");
  EXPECT_EQ(CharactersManager::Instance->currentSkinName, "stickman_white");
}

TEST_F(CharactersTest, AStoredLookPicksTheOtherTemplateAndItsMesh) {
  // Must be stored before Load(), as the character is made from it while the scene comes up.
  prefs().SetString("currentSkinName", "zombie");
  Load();
  Frames(1);
  EXPECT_EQ(Player()->GetComponent<PlayerController>()->characterPack, CharacterPacks::HyperCasual);
  EXPECT_EQ(Body().sharedMesh->name, "zombie");
  EXPECT_EQ(Body().materials[0]->name, "ZombieSkin");
  EXPECT_EQ(Player()->GetComponent<PlayerController>()->skinName, "zombie");
}

TEST_F(CharactersTest, SetupSkinStoresTheLookAndReplacesTheCharacter) {
  Load();
  Frames(1);
  // A handle rather than a pointer: it turns empty when its object is destroyed, which the check
  // below relies on.
  Handle<GameObject> old = Player()->handle();
  CharactersManager::Instance->SetupSkin("stickman_purple");  // a stickman name without a colour
  Frames(1);
  EXPECT_FALSE(old);
  std::vector<GameObject*> players;
  world.FindGameObjectsWithTag("Player", players);
  // Exactly one: the replacement has arrived and the old character no longer answers to the tag.
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0]->GetComponentInChildren<SkinnedMeshRenderer>()->material()->name, "stickman_white")
      << "the template's own colour stays";
  // The name is stored as asked for, even though no colour matched it.
  EXPECT_EQ(prefs().GetString("currentSkinName"), "stickman_purple");
  EXPECT_EQ(players[0]->GetComponentInChildren<Name>(), nullptr) << "no label until the next SetName";
}

TEST_F(CharactersTest, TheTrophyLevelIsReadWhenTheManagerIsEnabled) {
  // 27 is the last point of the Platinum band and 28 the first of Diamond, so one point more must
  // change the rank.
  prefs().SetInt("Rank", 27);
  Load();
  EXPECT_EQ(CharactersManager::Instance->rank, Ranks::Platinum);
  prefs().SetInt("Rank", 28);
  // A new preference value alone does not reach the manager; switching it off and on makes it read
  // the points again.
  CharactersManager::Instance->SetEnabled(false);
  CharactersManager::Instance->SetEnabled(true);
  EXPECT_EQ(CharactersManager::Instance->rank, Ranks::Diamond);
}

// ---- labels

struct LabelTest : CharactersTest {
  // The scene loads before the test body runs, so a preference set in the body comes too late for
  // the load.
  LabelTest() {
    Load();
    Frames(2);
  }
  // A bot body made from the player's template, retagged.
  PlayerController& Bot() {
    // Each call adds another body to the world. The "Bot" tag keeps Player() from returning it.
    GameObject& bot = world.Instantiate(CharactersManager::Instance->playerPrefab[1]);
    bot.SetTag("Bot");
    return *bot.GetComponent<PlayerController>();
  }
};

TEST_F(LabelTest, ThePlayersLabelIsBlueWithTheArrowAndFacesTheCamera) {
  auto* c = Player()->GetComponent<PlayerController>();
  c->SetName("Ada", false);
  Name* name = c->charName.get();
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->gameObject().CompareTag("Name"));
  EXPECT_EQ(name->nameText->text, "Ada");
  // The label holds its outline rounded to 8 bits a channel, so the expected colour has to go
  // through the same rounding.
  EXPECT_EQ(name->nameText->outlineColor, Name::To8Bit(name->blueColor));
  auto* arrow = name->gameObject().GetComponent<MeshRenderer>();
  EXPECT_TRUE(arrow->enabled());
  EXPECT_EQ(arrow->material(), name->blueArrowMaterial);
  c->SetName("Bea", false);  // a second call reuses the label
  std::vector<Name*> labels;
  Player()->GetComponentsInChildren(labels);
  EXPECT_EQ(labels.size(), 1u);
  EXPECT_EQ(name->nameText->text, "Bea");
  // Turns the character under its label: a label that only inherited its parent's rotation would
  // now face away from the camera.
  Player()->transform().Rotate(kWorldUp, 90.0f);
  Frames(1);
  const Quat cam = world.FindWithTag("MainCamera")->transform().rotation();
  // The dot product of two unit quaternions is 1 when they are the same rotation; the tolerance
  // absorbs float rounding.
  EXPECT_NEAR(glm::dot(name->transform().rotation(), cam), 1.0f, 1e-5f);
}

TEST_F(LabelTest, BotLabelsSitLowHideTheArrowAndAreBlueOrPink) {
  int pink = 0, blue = 0;
  for (int i = 0; i < 40; ++i) {
    PlayerController& bot = Bot();
    bot.SetName("Bot" + std::to_string(i), true);
    Name* name = bot.charName.get();
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->gameObject().GetComponent<MeshRenderer>()->enabled());
    EXPECT_FLOAT_EQ(name->transform().localPosition().y, PlayerController::kBotLabelHeight);
    const Vec4 outline = name->nameText->outlineColor;
    if (outline == Name::To8Bit(name->pinkColor)) ++pink;
    if (outline == Name::To8Bit(name->blueColor)) ++blue;
  }
  // No label has a third colour: an outline matching neither would leave the sum short of 40.
  EXPECT_EQ(pink + blue, 40);
  EXPECT_GT(pink, 0);
  EXPECT_GT(blue, 0);
}

TEST_F(LabelTest, WithLabelsOffBotsGetNoneButThePlayerStillDoes) {
  // This flips the setting rather than setting it, so the test counts on labels being on at the
  // start.
  GameManager::Instance->ToggleNames();
  PlayerController& bot = Bot();
  bot.SetName("Bot", true);
  EXPECT_FALSE(bot.charName);
  EXPECT_EQ(bot.gameObject().GetComponentInChildren<Name>(), nullptr);
  auto* c = Player()->GetComponent<PlayerController>();
  c->SetName("Ada", false);
  EXPECT_TRUE(c->charName);
}

// ---- input and camera

TEST_F(LabelTest, SteeringStaysZeroUntilPlayBeginsThenFollowsTheJoystick) {
  GameObject& hud = world.CreateObject("joystick");
  auto& stick = hud.AddComponent<FloatingJoystick>();
  stick.SetInput(Vec2(0.6f, -0.8f));
  // The stick is already held over during these frames, so the zeros below come from play not
  // having begun, not from a missing input.
  Frames(3);
  auto* c = Player()->GetComponent<PlayerController>();
  EXPECT_EQ(c->Horizontal, 0.0f);
  EXPECT_EQ(c->Vertical, 0.0f);
  // Raised straight on the bus, so no start button or countdown is needed. The stick's vector has
  // length 1 (0.36 + 0.64), so limiting it to the unit circle would not alter the values expected
  // below.
  EventManager::Instance->TriggerEvent(EventKind::GAME_STARTED);
  Frames(1);
  EXPECT_FLOAT_EQ(c->Horizontal, 0.6f);
  EXPECT_FLOAT_EQ(c->Vertical, -0.8f);
}

TEST_F(LabelTest, TheCameraKeepsItsOffsetFollowsTheFallAndStaysWhenThePlayerGoes) {
  GameObject& cam = *world.FindWithTag("MainCamera");
  auto* follow = cam.GetComponent<CameraFollow>();
  const Vec3 offset(follow->xOffset, follow->yOffset, follow->zOffset);
  EXPECT_EQ(offset, Vec3(-0.56f, 4.38f, -11.89f));
  EXPECT_NEAR(glm::distance(cam.transform().position(), Player()->transform().position() + offset), 0.0f,
              1e-4f);
  const Quat turn = cam.transform().rotation();
  // Far to the side, where the character drops instead of landing; StartMove sets it going. After
  // two seconds it must still exist, with the camera at the same offset.
  Player()->transform().SetPosition(Vec3(200.0f, 0.0f, 200.0f));
  Player()->GetComponent<PlayerController>()->StartMove();
  Seconds(2.0);
  ASSERT_NE(Player(), nullptr);
  EXPECT_NEAR(glm::distance(cam.transform().position(), Player()->transform().position() + offset), 0.0f,
              1e-3f);
  Seconds(2.0);  // below -66 by now
  EXPECT_EQ(Player(), nullptr);
  // Taken once the player is gone, so any later movement of the camera shows up against it.
  const Vec3 last = cam.transform().position();
  Frames(10);
  EXPECT_EQ(cam.transform().position(), last);
  EXPECT_EQ(cam.transform().rotation(), turn) << "the camera never turns";
  follow->FindTarget();  // nobody tagged "Player": the target stays as it was
  Frames(1);
  EXPECT_EQ(cam.transform().position(), last);
}

}  // namespace
}  // namespace crumble
