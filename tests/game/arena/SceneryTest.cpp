/*
 * Checks the arena's decorations, first as single components in small worlds, then as built from
 * the data files. A test sets a component's fields before the first World::Frame, because that
 * frame starts the component and its start reads them; later frames advance the motion by 1/60 s
 * each. Random choices come from the world's own generator, which is why several worlds get a
 * fixed seed. The crown tests follow one chain: the isWin trigger starts a play, and the end of
 * the play creates a sparkle from a template. The last tests also cover the ring of bounds that
 * bots run into.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>

#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/SceneryContent.h"
#include "game/arena/AnimateObject.h"
#include "game/arena/Cash_Spin.h"
#include "game/arena/Crown.h"
#include "game/arena/Frame_fans.h"
#include "game/arena/Side_sign_Anim.h"
#include "game/arena/Terrain_ColorRandomizer.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace crumble {
namespace {

// Frame counts in the tests are times at this rate: 60 frames are 1 s, 6000 are 100 s.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kEps = 1e-4f;

void RunFrames(World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.Frame(kFrame);
}

// The turn between two rotations, taken in the object's own frame: angle in degrees about `axis`.
float OwnTurnDegrees(Quat before, Quat after, Vec3 axis) {
  // Since after = before * d, this order gives the turn in the object's own frame; after *
  // conjugate(before) would give it about the world's axes.
  const Quat d = glm::conjugate(before) * after;
  const Vec3 v(d.x, d.y, d.z);
  const float sinHalf = glm::dot(v, axis);
  // The vector part is as long as its projection on the unit axis only when it lies along that
  // axis, so a wobble about another axis fails here.
  EXPECT_NEAR(glm::length(v), std::fabs(sinHalf), 1e-4f) << "the turn is about the own axis only";
  // A quaternion holds the sine and cosine of half the angle, hence the doubling: 0.7071 and
  // 0.7071 give 45 degrees, doubled to 90. The sine keeps the sign of the turn, so a backward turn
  // comes out negative.
  return glm::degrees(2.0f * std::atan2(sinHalf, d.w));
}

// ---------------------------------------------------------------------------- spinners

struct SpinCase {
  const char* name;
  bool fan;  // Frame_fans, else Cash_Spin
  // Has to be of unit length, as OwnTurnDegrees projects on it without normalizing.
  Vec3 axis;
  // Both bounds are positive although the spinners turn backwards, because the test negates the
  // measured turn before comparing.
  float minDegreesPerSecond;
  float maxDegreesPerSecond;
};
void PrintTo(const SpinCase& c, std::ostream* os) {
  *os << c.name;
}

class SpinTest : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinTest, TurnsBackwardsAboutItsOwnAxisAtADrawnSpeedEveryFrame) {
  const SpinCase& c = GetParam();
  World world(3);
  GameObject& o = world.CreateObject("spinner");
  o.transform().SetLocalEulerAngles(Vec3(30.0f, 45.0f, 10.0f));  // tilted: the own axis is not the world's
  if (c.fan)
    o.AddComponent<Frame_fans>();
  else
    o.AddComponent<Cash_Spin>();
  world.Frame(kFrame);  // starts it
  float slowest = 1e9f;
  float fastest = 0.0f;
  for (int i = 0; i < 120; ++i) {
    const Quat before = o.transform().localRotation();
    world.Frame(kFrame);
    // One frame's turn scaled up to a second: -5 degrees in 1/60 s becomes 300 degrees per second.
    const float perSecond =
        -OwnTurnDegrees(before, o.transform().localRotation(), c.axis) / static_cast<float>(kFrame);
    slowest = std::min(slowest, perSecond);
    fastest = std::max(fastest, perSecond);
  }
  EXPECT_GE(slowest, c.minDegreesPerSecond - 0.1f);
  EXPECT_LE(fastest, c.maxDegreesPerSecond + 0.1f);
  // With a speed drawn once and kept, the slowest and fastest of the 120 frames would be nearly
  // equal.
  EXPECT_GT(fastest - slowest, 20.0f) << "the speed is drawn afresh every frame";
}

INSTANTIATE_TEST_SUITE_P(Spinners, SpinTest,
                         ::testing::Values(SpinCase{"FanAboutZ", true, Vec3(0, 0, 1), 200.0f, 499.0f},
                                           SpinCase{"CoinAboutY", false, Vec3(0, 1, 0), 200.0f, 299.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------- side sign

TEST(SideSignAnim, DefaultSignBobsBetweenMinusAndPlusFiveOnceEvery100Seconds) {
  World world;
  GameObject& o = world.CreateObject("sign");
  // The height of 50 lies outside the bob's range, so the bounds below hold only if the component
  // sets y outright instead of adding to it. The x and z given here must stay as they are.
  o.transform().SetPosition(Vec3(4.0f, 50.0f, -2.0f));
  o.AddComponent<Side_sign_Anim>();
  float low = 1e9f;
  float high = -1e9f;
  std::vector<std::pair<double, float>> samples;  // (game time, y)
  // 6000 frames of 1/60 s make 100 s, one full cycle, so both extremes are reached within the
  // samples.
  for (int i = 0; i < 6000; ++i) {
    world.Frame(kFrame);
    const float y = o.transform().position().y;
    low = std::min(low, y);
    high = std::max(high, y);
    samples.emplace_back(world.time().timeAsDouble(), y);
  }
  EXPECT_GE(low, -5.0f - kEps);
  EXPECT_LE(high, 5.0f + kEps);
  EXPECT_LT(low, -4.9f);
  EXPECT_GT(high, 4.9f);
  // Gives the height of the sample closest in time, at most half a frame (1/120 s) away. The sign
  // covers 10 units in 50 s, so that gap is worth about 0.002 units, well inside the tolerance of
  // 0.01.
  auto yAt = [&](double t) {
    return std::min_element(
               samples.begin(), samples.end(),
               [t](const auto& a, const auto& b) { return std::fabs(a.first - t) < std::fabs(b.first - t); })
        ->second;
  };
  EXPECT_NEAR(yAt(25.0), 0.0f, 0.01f);
  EXPECT_NEAR(yAt(50.0), 5.0f, 0.01f);
  EXPECT_NEAR(yAt(75.0), 0.0f, 0.01f);
  EXPECT_NEAR(yAt(99.99), -5.0f, 0.01f);
  EXPECT_EQ(o.transform().position().x, 4.0f);
  EXPECT_EQ(o.transform().position().z, -2.0f);
}

// ---------------------------------------------------------------------------- AnimateObject

class AnimateObjectTest : public ::testing::Test {
 protected:
  // Puts the component on one object and aims it at another, or at the same one. The caller sets
  // the switches and speeds afterwards but before the first frame, in which the component takes
  // Obj's position as its origin.
  AnimateObject& Make(GameObject& on, GameObject& obj) {
    AnimateObject& a = on.AddComponent<AnimateObject>();
    a.Obj = obj.handle();
    return a;
  }
  World world_;
  World::Scope current_{world_};  // the tests call the game between frames too
};

TEST_F(AnimateObjectTest, WithBothSwitchesOffNothingMoves) {
  GameObject& o = world_.CreateObject("o");
  o.transform().SetPosition(Vec3(1, 2, 3));
  AnimateObject& a = Make(o, o);
  a.rotateSpeed = 90.0f;
  a.moveSpeed = 1.0f;
  a.range = 2.0f;
  RunFrames(world_, 30);
  EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(o.transform().rotation(), Quat(1, 0, 0, 0));
  EXPECT_EQ(a.timer, 0.0f);
}

TEST_F(AnimateObjectTest, MovingWithRangeZeroHoldsTheObjectAtTheOrigin) {
  GameObject& o = world_.CreateObject("o");
  o.transform().SetPosition(Vec3(1, 2, 3));
  AnimateObject& a = Make(o, o);
  a.move = true;
  a.moveSpeed = 0.7f;
  // Starts the component while the object is still at (1, 2, 3), which becomes the origin of the
  // bob.
  world_.Frame(kFrame);
  o.transform().SetPosition(Vec3(9, 9, 9));  // knocked away after its start: the bob puts it back
  for (int i = 0; i < 200; ++i) {
    world_.Frame(kFrame);
    ASSERT_EQ(o.transform().position(), Vec3(1, 2, 3));
    // The timer has to wrap and not grow without end. At 0.7 cycles a second the 201 frames cover
    // about 2.3 cycles, so it passes the end of a cycle twice.
    ASSERT_LE(a.timer, AnimateObject::kTwoPi);
  }
}

TEST_F(AnimateObjectTest, RotatesObjAndBobsItsOwnObjectAboveObjsStart) {
  GameObject& obj = world_.CreateObject("obj");
  obj.transform().SetPosition(Vec3(5, 1, -2));
  GameObject& bobber = world_.CreateObject("bobber");
  // This position must have no effect: the bob is built on Obj's start, so the object ends at (5,
  // 4, -2) and neither x nor the height of 40 survives.
  bobber.transform().SetPosition(Vec3(0, 40, 0));
  AnimateObject& a = Make(bobber, obj);
  a.rotate = true;
  a.rotateSpeed = 90.0f;
  a.move = true;
  a.moveSpeed = 0.5f;  // one cycle every 2 s
  a.range = 1.5f;
  world_.Frame(kFrame);  // Start, then the first step
  EXPECT_EQ(a.positionOrigin, Vec3(5, 1, -2));
  // With the starting frame this makes 60 frames, exactly 1 s, since the first frame already moves
  // and turns.
  RunFrames(world_, 59);  // 1 s: half a cycle, the top
  // The bob runs from the origin up to twice the range and back, not equally far to both sides: 1
  // + 2 * 1.5 = 4 at the top.
  EXPECT_NEAR(bobber.transform().position().y, 1.0f + 3.0f, 1e-3f);
  EXPECT_NEAR(bobber.transform().position().x, 5.0f, kEps);
  EXPECT_NEAR(bobber.transform().position().z, -2.0f, kEps);
  EXPECT_EQ(obj.transform().position(), Vec3(5, 1, -2)) << "Obj itself only turns";
  // 90 degrees a second for 1 s, about Obj's own z axis.
  EXPECT_NEAR(OwnTurnDegrees(Quat(1, 0, 0, 0), obj.transform().rotation(), Vec3(0, 0, 1)), 90.0f, 0.05f);
  EXPECT_EQ(bobber.transform().rotation(), Quat(1, 0, 0, 0));
}

// ---------------------------------------------------------------------------- terrain

TEST(TerrainColorRandomizer, PutsOneOfItsVariantsIntoTheSharedMaterialOnceAtStart) {
  World world(11);
  auto material = std::make_shared<TexturedMaterial>(MakeMaterial("terrain", Vec4(1)));
  std::vector<TextureRef> variants;
  for (int i = 0; i < 3; ++i)
    variants.push_back(
        std::make_shared<const Texture>(Texture{"t" + std::to_string(i), 1, 1, {0, 0, 0, 255}}));
  // Holds the addresses of the textures, so two picks count as one only when they are the same
  // variant.
  std::set<const Texture*> chosen;
  // A single round could not tell a random pick from a fixed one. Over 30 rounds all three
  // variants have to turn up, and the world's fixed seed makes the outcome the same on each run.
  for (int round = 0; round < 30; ++round) {
    GameObject& o = world.CreateObject("terrain");
    auto& r = o.AddComponent<Terrain_ColorRandomizer>();
    r.Terrain_Tex = variants;
    r.Terrain = material;
    world.Frame(kFrame);
    const TextureRef picked = material->GetTexture("_MainTex");
    ASSERT_NE(picked, nullptr);
    chosen.insert(picked.get());
    // Clearing the texture serves two checks: a second frame that leaves it empty shows that the
    // pick is not repeated, and the next round cannot pass on the texture left by this one.
    material->SetTexture("_MainTex", nullptr);
    world.Frame(kFrame);
    EXPECT_EQ(material->GetTexture("_MainTex"), nullptr) << "nothing happens after the start";
    world.Destroy(o);
  }
  EXPECT_EQ(chosen.size(), 3u);
}

// With no variants there is nothing to draw from, so the start has to skip the pick; a version
// still at 0 is the sign that the material was not written to.
TEST(TerrainColorRandomizer, AnEmptyListLeavesTheMaterialAlone) {
  World world;
  auto material = std::make_shared<TexturedMaterial>(MakeMaterial("terrain", Vec4(1)));
  world.CreateObject("terrain").AddComponent<Terrain_ColorRandomizer>().Terrain = material;
  world.Frame(kFrame);
  EXPECT_EQ(material->version(), 0u);
}

// ---------------------------------------------------------------------------- crown

TEST(CrownTest, EveryPlayOfTheCrownAnimationEndsInOneSparkleWhereTheCrownStands) {
  World world;
  GameObject& crown = world.CreateObject("crown");
  Animator& animator = crown.AddComponent<Animator>();
  Crown& c = crown.AddComponent<Crown>();
  // Half a second is 30 frames, so 10 frames after the trigger the play is still running and 60
  // more take it well past its end.
  c.animationSeconds = 0.5f;
  c.magicFX =
      Template("sparkle", [](GameObject& root) { root.AddComponent<ParticleSystem>().kind = "sparkle"; });
  // Searches the world afresh on each call. Nothing in this template removes a sparkle, so the
  // count adds up over the whole test.
  auto sparkles = [&] {
    std::vector<ParticleSystem*> found;
    world.FindObjectsOfType(found);
    return found;
  };
  RunFrames(world, 60);
  EXPECT_TRUE(sparkles().empty()) << "no play, no sparkle";

  animator.SetTrigger("isWin");
  RunFrames(world, 10);
  crown.transform().SetPosition(Vec3(2, 3, 4));  // the panel moves during the play
  RunFrames(world, 60);
  auto found = sparkles();
  ASSERT_EQ(found.size(), 1u);
  // The crown was moved in mid-play, so this shows that its position is read at the end of the
  // play and not at the trigger.
  EXPECT_EQ(found[0]->transform().position(), Vec3(2, 3, 4));
  // Having no parent, the sparkle does not follow the crown when the crown moves, hides or goes.
  EXPECT_EQ(found[0]->transform().parent(), nullptr);
  EXPECT_EQ(crown.transform().localScale(), Vec3(1.0f)) << "the crown rests at full size";

  animator.SetTrigger("isWin");
  RunFrames(world, 10);
  animator.SetTrigger("isWin");  // restarted before its end: that play never finishes
  RunFrames(world, 60);
  // One sparkle is left from the first win and one comes from the restarted play; the play that
  // was cut short adds none, or there would be 3.
  EXPECT_EQ(sparkles().size(), 2u);
}

// ---------------------------------------------------------------------------- the built scenery

const std::filesystem::path kData = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";

template <class T>
std::size_t CountOf(const World& world) {
  std::vector<T*> found;
  world.FindObjectsOfType(found);
  return found.size();
}

TEST(SceneryContent, BuildsEveryDecorationOfTheFileWithItsAnimator) {
  const content::SceneryData data = content::LoadScenery(kData);
  const content::ArenaData arena = content::LoadArena(kData, "hex");
  World world;
  const content::Scenery s = content::BuildScenery(world, data, arena);
  world.Frame(kFrame);
  // The expected counts come from the loaded data, so entries can be added to the file without
  // changing this test.
  EXPECT_EQ(CountOf<Frame_fans>(world), data.fans.size());
  EXPECT_EQ(CountOf<Cash_Spin>(world), data.coins.size());
  EXPECT_EQ(CountOf<Side_sign_Anim>(world), data.signs.size());
  EXPECT_EQ(CountOf<AnimateObject>(world), data.floaters.size());
  ASSERT_NE(s.terrain, nullptr);
  EXPECT_EQ(s.terrain->Terrain_Tex.size(), data.terrain.variants.size());
  const TextureRef picked = s.terrainMaterial->GetTexture("_MainTex");
  ASSERT_NE(picked, nullptr) << "the terrain's colour is picked at start";
  // Every island draws with the one shared material the texture belongs to.
  std::vector<MeshRenderer*> renderers;
  s.terrain->gameObject().GetComponentsInChildren(renderers);
  EXPECT_EQ(renderers.size(), static_cast<std::size_t>(data.terrain.pieces));
  for (const MeshRenderer* r : renderers) EXPECT_EQ(r->material(), s.terrainMaterial->base);
}

// A world nobody draws leaves its scenery standing, but its spinners still draw their speeds: the
// generator play shares with them must be where it would have been.
TEST(SceneryContent, AWorldNobodyDrawsLeavesItStillAndDrawsTheSameNumbers) {
  const content::SceneryData data = content::LoadScenery(kData);
  const content::ArenaData arena = content::LoadArena(kData, "hex");
  struct Placed {
    Vec3 position;
    Quat rotation;
  };
  auto placements = [](const World& world) {
    std::vector<Placed> out;
    for (const auto& o : world.objects())
      out.push_back({o->transform().position(), o->transform().rotation()});
    return out;
  };
  // Compares the snapshots index by index and reads b up to a's length, so both must come from the
  // same world with no object added or removed between them.
  auto moved = [](const std::vector<Placed>& a, const std::vector<Placed>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      n += a[i].position != b[i].position || a[i].rotation != b[i].rotation ? 1 : 0;
    return n;
  };
  World drawn(9), undrawn(9);
  // Set before the scenery is built, so the undrawn world never runs a frame as a drawn one. Both
  // worlds share the seed 9 and must build the same things in the same order for their generators
  // to be comparable.
  undrawn.SetDrawn(false);
  std::vector<Placed> before[2];
  World* worlds[2] = {&drawn, &undrawn};
  for (int k = 0; k < 2; ++k) {
    (void)content::BuildScenery(*worlds[k], data, arena);
    // The snapshot is taken after this frame so that whatever the components place at their start
    // is not counted as motion.
    worlds[k]->Frame(kFrame);  // starts everything
    before[k] = placements(*worlds[k]);
    RunFrames(*worlds[k], 30);
  }
  // The count has to exceed the number of spinners, so fans and coins turning on their own, one
  // object each, would not be enough.
  EXPECT_GT(moved(before[0], placements(drawn)), data.fans.size() + data.coins.size()) << "drawn, it moves";
  EXPECT_EQ(moved(before[1], placements(undrawn)), 0u);
  // The generators' states are compared through their next number. With 2^30 possible values, two
  // generators that had drifted apart would hardly agree by chance, so one skipped draw in the
  // undrawn world shows here.
  EXPECT_EQ(drawn.random().Range(0, 1 << 30), undrawn.random().Range(0, 1 << 30));
}

TEST(SceneryContent, TerrainTexturesAreFullPixelBuffersInTheirVariantsTones) {
  content::SceneryData::Terrain terrain;
  terrain.textureSize = 8;
  // A variant of two tones and one of a single tone: the first must use both of its colours and no
  // blend of them, the second must fill each pixel alike.
  terrain.variants = {{"two", {Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1)}}, {"one", {Vec4(0, 1, 0, 1)}}};
  const auto textures = content::DrawTerrainTextures(terrain);
  ASSERT_EQ(textures.size(), 2u);
  // The colours are kept as float vectors because a set needs an ordering, which std::vector has
  // and glm's vectors lack.
  std::set<std::vector<float>> tones;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const Vec4 p = textures[0]->Pixel(x, y);
      EXPECT_TRUE(p == Vec4(1, 0, 0, 1) || p == Vec4(0, 0, 1, 1));
      tones.insert({p.x, p.y, p.z});
      EXPECT_EQ(textures[1]->Pixel(x, y), Vec4(0, 1, 0, 1));
    }
  EXPECT_EQ(tones.size(), 2u) << "both tones show";
  // Four channels to a pixel, 256 values for the 8 by 8 texture.
  EXPECT_EQ(textures[0]->rgba.size(), 8u * 8u * 4u);
}

// Records the tags of the triggers its character meets.
class TriggerLog : public Component {
 public:
  // Tags are kept in the order of meeting, so the front one is the first trigger touched.
  void OnTriggerEnter(Component& other) override { tags.push_back(other.gameObject().tag()); }
  std::vector<std::string> tags;
};

TEST(SceneryContent, ABotRunningOutFromTheMiddleMeetsTheBoundWhileStillOnTheOutermostTiles) {
  const content::SceneryData data = content::LoadScenery(kData);
  const content::ArenaData arena = content::LoadArena(kData, "hex");
  const std::vector<Vec2> tiles = content::LayerTilePositions(arena, 0);
  // Ring n of a hexagon grid holds 6n tiles, so rings 0 to 5 hold 1 + 6 * (1 + 2 + 3 + 4 + 5) =
  // 91. The check below uses this as an index, which needs LayerTilePositions to list the tiles
  // ring by ring from the middle outwards.
  const std::size_t innerTiles = static_cast<std::size_t>(3 * 5 * 6 + 1);  // rings 0 to 5
  World world;
  GameObject& ring = content::BuildBotsBounds(world, data, arena);
  ASSERT_EQ(ring.transform().childCount(), 6u);
  for (int k = 0; k < 16; ++k) {
    // 16 directions, 22.5 degrees apart. The extra 3 degrees keep them all off the multiples of
    // 30, so none runs exactly along a symmetry line of the hexagon pattern.
    const float a = glm::radians(22.5f * static_cast<float>(k) + 3.0f);
    const Vec3 dir(std::cos(a), 0.0f, std::sin(a));
    GameObject& bot = world.CreateObject("bot");
    bot.SetTag("Bot");
    // Only the bounds are built in this world, not the floor. The moves below have no vertical
    // part, so the bot crosses at the height it would have on the top layer.
    bot.transform().SetPosition(Vec3(arena.middle.x, arena.layers.front().top + 0.68f, arena.middle.y));
    auto& mover = bot.AddComponent<CharacterController>();
    mover.SetHeight(1.2f);
    mover.SetRadius(0.3f);
    auto& log = bot.AddComponent<TriggerLog>();
    // Stops at the first trigger met, so the position read afterwards is where the contact
    // happened. 200 steps of 0.05 reach 10 units at most; a bot that meets nothing by then fails
    // the next check.
    for (int step = 0; step < 200 && log.tags.empty(); ++step) {
      mover.Move(dir * 0.05f);
      world.Frame(kFrame);
    }
    ASSERT_FALSE(log.tags.empty()) << "direction " << k;
    EXPECT_EQ(log.tags.front(), "BotsBound");
    // The tile under the bot at that moment: the nearest centre, within a tile's reach.
    const Vec3 at = bot.transform().position();
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < tiles.size(); ++i)
      if (glm::distance(tiles[i], Vec2(at.x, at.z)) < glm::distance(tiles[nearest], Vec2(at.x, at.z)))
        nearest = i;
    EXPECT_LT(glm::distance(tiles[nearest], Vec2(at.x, at.z)), arena.tileRadius)
        << "still on the floor, direction " << k;
    EXPECT_GE(nearest, innerTiles) << "on the outermost ring, direction " << k;
    world.Destroy(bot);
    // Destroyed objects go at the end of a frame, so this one clears the bot away before the next
    // direction starts from the same spot.
    world.Frame(kFrame);
  }
}

// The win panel's crown is a UI element: its sparkle shows where the player sees the crown, in
// front of the camera, on a portrait screen and a landscape one alike, not at the world's origin.
TEST(CrownTest, ACrownOnACanvasSparklesWhereItShowsOnTheScreen) {
  for (const Vec2 screen : {Vec2(0.0f), Vec2(1920.0f, 1080.0f)}) {
    World world;
    GameObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    Camera& camera = cam.AddComponent<Camera>();
    // Camera and crown are both placed off centre, so a sparkle left at the world's origin or in
    // the middle of the view would not match by luck.
    cam.transform().SetPosition(Vec3(5.0f, 12.0f, -8.0f));
    cam.transform().SetRotation(QuatFromEulerDegrees(Vec3(30.0f, 10.0f, 0.0f)));
    GameObject& canvasObject = world.CreateObject("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    canvas.screenSize = screen;
    GameObject& crown = world.CreateObject("crownAnim", &canvasObject.transform());
    RectTransform& rect = crown.AddComponent<RectTransform>();
    rect.SetAnchor({0.5f, 0.5f});
    rect.anchoredPosition = {200.0f, 450.0f};
    rect.sizeDelta = {300.0f, 300.0f};
    Animator& animator = crown.AddComponent<Animator>();
    Crown& c = crown.AddComponent<Crown>();
    c.animationSeconds = 0.2f;
    c.magicFX = Template("sparkle", [](GameObject& root) { root.AddComponent<ParticleSystem>(); });
    world.Frame(kFrame);
    animator.SetTrigger("isWin");
    RunFrames(world, 30);
    std::vector<ParticleSystem*> fx;
    world.FindObjectsOfType(fx);
    ASSERT_EQ(fx.size(), 1u);
    const Vec2 shown = canvas.ShownScreenSize();
    // Takes the sparkle's world position back to the screen, where it can be compared with the
    // centre of the crown's rectangle to within half a pixel. The z of the result is the depth in
    // front of the camera. Both sides must use the same shown size, also when the canvas was given
    // a size of zero.
    const Vec3 onScreen = camera.WorldToScreenPoint(fx[0]->transform().position(), shown);
    const Vec2 centre = rect.WorldRect(shown).center();
    EXPECT_NEAR(onScreen.x, centre.x, 0.5f) << shown.x << "x" << shown.y;
    EXPECT_NEAR(onScreen.y, centre.y, 0.5f) << shown.x << "x" << shown.y;
    EXPECT_NEAR(onScreen.z, c.sparkleDistance, 1e-3f);
  }
}

TEST(CrownTest, APlayFiredAsTheHiddenPanelIsShownStillSparkles) {
  World world;
  GameObject& panel = world.CreateObject("panel");
  GameObject& crown = world.CreateObject("crown", &panel.transform());
  Animator& animator = crown.AddComponent<Animator>();
  Crown& c = crown.AddComponent<Crown>();
  c.animationSeconds = 0.2f;
  c.magicFX = Template("sparkle", [](GameObject& root) { root.AddComponent<ParticleSystem>(); });
  // Hidden before the first frame, so the crown has not been active in any frame when the trigger
  // comes.
  panel.SetActive(false);
  world.Frame(kFrame);
  // What the win panel does on a win: show itself, then fire the crown's trigger, in one call.
  panel.SetActive(true);
  // No frame passes between showing the panel and this trigger, so the crown has to notice a play
  // that begins before its first active frame.
  animator.SetTrigger("isWin");
  RunFrames(world, 30);
  std::vector<ParticleSystem*> fx;
  world.FindObjectsOfType(fx);
  EXPECT_EQ(fx.size(), 1u);
}

TEST(SceneryContent, TheDressedCrownSparklesOncePerWinAndTheSparkleGoesAway) {
  const content::SceneryData data = content::LoadScenery(kData);
  World world;
  GameObject& crownAnim = world.CreateObject("crownAnim");
  Animator& animator = crownAnim.AddComponent<Animator>();
  content::DressCrown(crownAnim, data);
  world.Frame(kFrame);
  animator.SetTrigger("isWin");
  // The cast cuts off a part frame and the 5 extra frames make up for it: 1.5 s would give 95
  // frames. The sparkle must outlive this margin of about 0.08 s to be found below.
  RunFrames(world, static_cast<int>(data.crownSeconds * 60.0f) + 5);
  std::vector<ParticleSystem*> fx;
  world.FindObjectsOfType(fx);
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_TRUE(fx[0]->isPlaying());
  EXPECT_EQ(fx[0]->kind, "sparkle");
  RunFrames(world, static_cast<int>(data.sparkleSeconds * 60.0f) + 5);
  // The old pointer is dropped first, since its sparkle should be gone by now and must not be read
  // again.
  fx.clear();
  world.FindObjectsOfType(fx);
  EXPECT_TRUE(fx.empty());
}

}  // namespace
}  // namespace crumble
