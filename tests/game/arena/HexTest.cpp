/*
 * Checks how a touched tile crumbles over game time, how tiles are laid over a level model, and
 * how a tile draws its mesh. The crumbling tests load the whole scene, hand a tagged object to one
 * tile and step frames to moments measured from the touch. That tile is held by a handle because
 * it destroys itself at the end. The laying and drawing tests need only a bare World with a few
 * objects.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/arena/Hex.h"
#include "game/arena/HexWrapper.h"
#include "game/arena/Hex_Yellow_Radomizer.h"
#include "game/arena/HexaManager.h"
#include "platform/engine/Rendering.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

// Something that touches a tile: an object with the given tag and a component to pass as `other`.
class Toucher : public Component {};

struct HexTest : testing::GameFixture {
  HexTest() {
    Load();
    Frames(2);
    // Drops whatever played while the scene came up, so the log holds only sounds made after this.
    mixer().ClearLog();
    // A tile of the lowest layer: nothing stands on it.
    std::vector<Hex*> hexes;
    world.FindObjectsOfType(hexes);
    hex = HandleOf(hexes.back());
  }
  // Calls the trigger handler itself, with no physics step in between, so the crumbling starts at
  // the moment of the call. The tile must still exist.
  Component& Touch(const char* tag) {
    GameObject& o = world.CreateObject(std::string("toucher-") + tag);
    o.SetTag(tag);
    Component& c = o.AddComponent<Toucher>();
    hex->OnTriggerEnter(c);
    return c;
  }
  // The dip and the change of material happen on the tile's first child, not on the tile, so this
  // needs that child to be there.
  Transform& visible() const { return hex->transform().GetChild(0); }
  std::string material() const {
    return visible().gameObject().GetComponent<MeshRenderer>()->material()->name;
  }
  // Steps whole frames until `t` seconds after `start` (game time).
  void Until(double start, double t) {
    while (world.time().timeAsDouble() < start + t - 1e-9) world.Frame(kFrame);
  }
  // Empty once the tile is destroyed; visible() and material() may be used only before that.
  Handle<Hex> hex;
};

TEST_F(HexTest, ABotTouchDipsTurnsWhiteAtHalfASecondAndGoesAtOneAndAQuarter) {
  // Taken before the touch as zero for the times below. Until() allows 1e-9 s of slack, so
  // rounding in the summed frame times does not cost an extra frame.
  const double t0 = world.time().timeAsDouble();
  const std::string yellow = material();
  Touch("Bot");
  EXPECT_TRUE(hex->isDissapearing);
  EXPECT_TRUE(mixer().log().empty()) << "no crumble sound for a bot's touch";
  Until(t0, 0.2);
  EXPECT_LT(visible().localPosition().z, -0.0015f) << "dipping along its local z";
  Until(t0, 0.45);
  // On its way back up: past 0.0015 deep at 0.2 s, less than 0.002 deep here, and level at 0.5 s.
  EXPECT_GT(visible().localPosition().z, -0.002f);
  EXPECT_EQ(material(), yellow);
  Until(t0, 0.5);
  EXPECT_EQ(material(), "HexWhite");
  EXPECT_FLOAT_EQ(visible().localPosition().z, 0.0f) << "sprung back";
  Touch("Player");  // the player arriving on a crumbling tile changes nothing
  EXPECT_TRUE(mixer().log().empty());
  // The two checks bracket the end: still standing at 1.23 s, gone by 1.25 s.
  Until(t0, 1.23);
  ASSERT_TRUE(hex);
  Until(t0, 1.25);
  EXPECT_FALSE(hex) << "the tile and its colliders are gone";
}

TEST_F(HexTest, ThePlayersTouchPlaysTheCrumbleSoundAtOnce) {
  Touch("Player");
  // Compares the whole log, so a second sound would fail as well as a missing one.
  EXPECT_EQ(PlayedClips(), std::vector<std::string>{"crumble"});
}

TEST_F(HexTest, OtherTagsAreIgnored) {
  Touch("Untagged");
  Touch("Name");
  EXPECT_FALSE(hex->isDissapearing);
  // Longer than the 1.25 s a crumbling tile lasts.
  Seconds(1.5);
  EXPECT_TRUE(hex);
}

TEST_F(HexTest, ATileWithoutAChildStaysMarkedAsCrumbling) {
  world.Destroy(visible().gameObject());
  // Lets the destruction take effect, so the tile really has no child when it is touched.
  Frames(1);
  Touch("Bot");
  EXPECT_TRUE(hex->isDissapearing);
  Seconds(2.0);
  EXPECT_TRUE(hex);
}

}  // namespace
}  // namespace crumble

namespace crumble {
namespace {

TEST(HexWrapper, LaysATileOverEachPurplePieceEachTimeItRuns) {
  World world;
  GameObject& model = world.CreateObject("Level_Purple_Hex_01");
  const Vec3 spots[] = {{1, 2, 3}, {4, 5, 6}};
  for (const Vec3& p : spots)
    world.CreateObject("Hex_Purple.003", &model.transform()).transform().SetPosition(p);
  world.CreateObject("Hex_Purple_loose");                                        // no parent: skipped
  world.CreateObject("Hex_Purple_hidden", &model.transform()).SetActive(false);  // inactive: skipped
  world.CreateObject("Hex_Purple", &world.CreateObject("Other").transform());    // wrong parent: skipped
  GameObject& floor = world.CreateObject("Floor");
  floor.transform().SetPosition(Vec3(10, 0, 0));
  auto& wrapper = floor.AddComponent<HexWrapper>();
  wrapper.hexPrefab = Template("Tile", [](GameObject& root) { root.transform().SetLocalScale(Vec3(2.0f)); });
  wrapper.Wrap();
  // Of the five purple pieces only the two active ones under the level model count.
  ASSERT_EQ(floor.transform().childCount(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const Transform& tile = floor.transform().GetChild(i);
    // World positions match although the floor stands at x = 10: the first tile, at (1, 2, 3),
    // sits at (-9, 2, 3) relative to the floor.
    EXPECT_EQ(tile.position(), spots[i]);
    EXPECT_EQ(tile.localScale(), Vec3(2.0f)) << "rotation and scale come from the template";
  }
  wrapper.Wrap();
  EXPECT_EQ(floor.transform().childCount(), 4u) << "a second run lays a second set";
}

TEST(HexRandomizer, DrawsAmongTheFirstFourVariantsOnly) {
  World world;
  GameObject& tile = world.CreateObject("tile");
  auto& filter = tile.AddComponent<MeshFilter>();
  auto& r = tile.AddComponent<Hex_Yellow_Radomizer>();
  // Appended rather than "v" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
  // temporary string.
  for (int i = 0; i < 6; ++i) r.Hex_Yellow.push_back(MakeMesh(std::string("v").append(std::to_string(i))));
  std::set<std::string> seen;
  // With even odds, the chance of missing a given variant in 200 draws is 0.75 to the 200th, about
  // 1e-25, so the exact set below is a steady check.
  for (int i = 0; i < 200; ++i) {
    r.HexRandomizer();
    seen.insert(filter.mesh->name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"v0", "v1", "v2", "v3"}));
}

}  // namespace
}  // namespace crumble
