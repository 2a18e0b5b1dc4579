// The collider components on engine objects: following transforms, leaving the world with their
// objects, trigger delivery to both sides, the character controller and the queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/HexCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 50.0;  // one fixed step per frame

// Records the touches its object hears, as "enter:<other object>" / "exit:<other object>".
class TouchLog : public Component {
 public:
  explicit TouchLog(std::vector<std::string>& log) : log_(log) {}
  void OnTriggerEnter(Component& other) override {
    log_.push_back(gameObject().name() + " enter:" + other.gameObject().name());
  }
  void OnTriggerExit(Component& other) override {
    log_.push_back(gameObject().name() + " exit:" + other.gameObject().name());
  }

 private:
  std::vector<std::string>& log_;
};

class Components : public ::testing::Test {
 protected:
  void SetUp() override { world.SetFixedDeltaTime(kFrame); }

  // A tile: the solid prism on the root, a trigger prism sticking out of its top.
  GameObject& Tile(const std::string& name, Vec3 at, int layer = 8) {
    GameObject& t = world.CreateObject(name);
    t.SetLayer(layer);
    t.transform().SetPosition(at);
    (void)t.AddComponent<HexCollider>();
    auto& trigger = t.AddComponent<HexCollider>();
    trigger.SetTrigger(true);
    trigger.SetCenter(Vec3(0.0f, 0.15f, 0.0f));
    t.AddComponent<TouchLog>(log);
    return t;
  }
  // A character whose origin is at its feet.
  GameObject& Character(const std::string& name, Vec3 feet) {
    GameObject& c = world.CreateObject(name);
    c.transform().SetPosition(feet);
    auto& cc = c.AddComponent<CharacterController>();
    cc.SetCenter(Vec3(0.0f, 1.0f, 0.0f));
    cc.SetSkinWidth(0.05f);
    c.AddComponent<TouchLog>(log);
    return c;
  }

  std::vector<std::string> log;  // outlives the world
  World world;
};

TEST_F(Components, ACharacterStandsOnATileAndBothSidesHearTheTouch) {
  Tile("tile", Vec3(0.0f));
  GameObject& hero = Character("hero", Vec3(0.0f, 0.5f, 0.0f));
  auto& cc = *hero.GetComponent<CharacterController>();
  EXPECT_FALSE(cc.isGrounded());  // it has not moved yet
  for (int i = 0; i < 10; ++i) {
    (void)cc.Move(Vec3(0.0f, -0.3f, 0.0f));
    world.Frame(kFrame);
  }
  EXPECT_TRUE(cc.isGrounded());
  // Feet rest on the top (0.2) with the skin gap in between.
  EXPECT_NEAR(hero.transform().position().y, 0.25f, 1e-3f);
  EXPECT_EQ(log, (std::vector<std::string>{"tile enter:hero", "hero enter:tile"}));
}

TEST_F(Components, DeactivatingOrDestroyingEndsContactsWithoutAnExit) {
  GameObject& a = Tile("a", Vec3(0.0f));
  Tile("b", Vec3(10.0f, 0.0f, 0.0f));
  GameObject& hero = Character("hero", Vec3(0.0f, 0.26f, 0.0f));
  world.Frame(kFrame);
  ASSERT_EQ(log.size(), 2u);
  a.SetActive(false);
  EXPECT_TRUE(Physics::Of(world).OverlapSphere(Vec3(0.0f), 0.5f, LayerMask({8})).empty());
  world.Frame(kFrame);
  a.SetActive(true);  // back in the world: a fresh touch
  world.Frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a enter:hero", "hero enter:a", "a enter:hero", "hero enter:a"}));
  world.Destroy(hero);
  world.Frame(kFrame);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(Components, CollidersFollowTheirObjectsTransformAndScale) {
  GameObject& box = world.CreateObject("box");
  auto& bc = box.AddComponent<BoxCollider>();
  bc.SetSize(Vec3(2.0f, 1.0f, 1.0f));
  bc.SetCenter(Vec3(1.0f, 0.0f, 0.0f));
  box.transform().SetPosition(Vec3(5.0f, 0.0f, 0.0f));
  box.transform().SetLocalScale(Vec3(2.0f));
  const Aabb b = bc.bounds();  // up to date at once, before any step
  EXPECT_NEAR(b.min.x, 5.0f, 1e-5f);
  EXPECT_NEAR(b.max.x, 9.0f, 1e-5f);
  EXPECT_NEAR(b.max.y, 1.0f, 1e-5f);
  // A child collider moves with its parent.
  GameObject& child = world.CreateObject("child", &box.transform());
  auto& sc = child.AddComponent<SphereCollider>();
  box.transform().SetPosition(Vec3(0.0f, 3.0f, 0.0f));
  world.Frame(kFrame);
  std::vector<Collider*> hits;
  Physics::OverlapSphere(world, Vec3(0.0f, 3.0f, 0.0f), 0.1f, kAllLayers, hits);
  EXPECT_EQ(hits, (std::vector<Collider*>{&bc, &sc}));  // in the order they entered the world
  EXPECT_NEAR(sc.bounds().max.x, 1.0f, 1e-5f);          // radius 0.5 scaled by 2
}

// Physics resyncs only the colliders whose objects it heard change; each kind of change still reaches
// the queries: a move two levels up, a move while the collider was out of the world, a layer, a destroy.
TEST_F(Components, EveryChangeReachesTheQueriesThoughOnlyChangedCollidersAreResynced) {
  GameObject& top = world.CreateObject("top");
  GameObject& group = world.CreateObject("group", &top.transform());
  GameObject& a = world.CreateObject("a", &group.transform());
  auto& ac = a.AddComponent<SphereCollider>();
  GameObject& b = world.CreateObject("b");
  auto& bc = b.AddComponent<SphereCollider>();
  world.Frame(kFrame);
  const Vec3 there(10.0f, 0.0f, 0.0f);
  auto at = [&](Vec3 p, std::uint32_t mask) {
    std::vector<Collider*> hits;
    Physics::OverlapSphere(world, p, 0.1f, mask, hits);
    return hits;
  };
  top.transform().SetPosition(there);
  bc.SetEnabled(false);
  b.transform().SetPosition(there);
  bc.SetEnabled(true);
  world.Frame(kFrame);
  EXPECT_EQ(at(there, kAllLayers), (std::vector<Collider*>{&ac, &bc}));
  EXPECT_TRUE(at(Vec3(0.0f), kAllLayers).empty());
  b.SetLayer(3);
  world.Frame(kFrame);
  EXPECT_EQ(at(there, LayerMask({3})), (std::vector<Collider*>{&bc}));
  world.Destroy(group);
  world.Frame(kFrame);
  EXPECT_EQ(at(there, kAllLayers), (std::vector<Collider*>{&bc}));
  EXPECT_EQ(Physics::Of(world).colliderCount(), 1u);
}

TEST_F(Components, SphereQueryFiltersByTheObjectsLayer) {
  GameObject& t1 = Tile("t1", Vec3(0.0f), 8);
  Tile("t2", Vec3(1.8f, 0.0f, 0.0f), 9);
  const std::vector<Collider*> hits =
      Physics::Of(world).OverlapSphere(Vec3(0.9f, 0.0f, 0.0f), 0.5f, LayerMask({8}));
  ASSERT_EQ(hits.size(), 2u);  // the tile's solid and its trigger
  EXPECT_EQ(&hits[0]->gameObject(), &t1);
  EXPECT_FALSE(hits[0]->isTrigger());
  EXPECT_TRUE(hits[1]->isTrigger());
  t1.SetLayer(9);  // picked up by the next step (or the first query of the next frame)
  world.Frame(kFrame);
  EXPECT_EQ(Physics::Of(world).OverlapSphere(Vec3(0.9f, 0.0f, 0.0f), 0.5f, LayerMask({8})).size(), 0u);
}

TEST_F(Components, TheControllerIsTeleportedWhenItsObjectIsMovedByOtherMeans) {
  Tile("low", Vec3(0.0f, -5.0f, 0.0f));
  GameObject& hero = Character("hero", Vec3(0.0f, 0.5f, 0.0f));
  auto& cc = *hero.GetComponent<CharacterController>();
  hero.transform().SetPosition(Vec3(0.0f, -4.6f, 0.0f));
  (void)cc.Move(Vec3(0.0f, -0.3f, 0.0f));
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(hero.transform().position().y, -4.75f, 1e-3f);
  // Disabled, it neither moves nor collides.
  cc.SetEnabled(false);
  EXPECT_EQ(cc.Move(Vec3(1.0f, 0.0f, 0.0f)), CollisionFlags::None);
  EXPECT_NEAR(hero.transform().position().x, 0.0f, 1e-6f);
}

TEST_F(Components, AMoverIgnoresCollidersOnItsOwnObject) {
  GameObject& floor = world.CreateObject("floor");
  floor.AddComponent<BoxCollider>().SetSize(Vec3(20.0f, 1.0f, 20.0f));
  floor.transform().SetPosition(Vec3(0.0f, -0.5f, 0.0f));
  GameObject& hero = Character("hero", Vec3(0.0f, 0.06f, 0.0f));
  auto& body = hero.AddComponent<CapsuleCollider>();  // its own body collider, right where it stands
  body.SetCenter(Vec3(0.0f, 1.0f, 0.0f));
  auto& cc = *hero.GetComponent<CharacterController>();
  for (int i = 0; i < 10; ++i) (void)cc.Move(Vec3(0.1f, -0.3f, 0.0f));
  EXPECT_NEAR(hero.transform().position().x, 1.0f, 1e-4f);
  world.Frame(kFrame);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace crumble
