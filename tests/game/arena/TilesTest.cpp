/*
 * Checks how a tile grid is laid out and how its path grows, what touching a tile does, and which
 * direction a Cube reports. The grid tests build a small grid, let one frame run its start-up, and
 * then either let time pass or drive the path by hand from a chosen head. Steps are random, so
 * rules about them are tried over many seeds of the world's generator. A property check then grows
 * whole paths on many grid sizes and tests their shape cell by cell.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <utility>

#include "game/arena/Cube.h"
#include "game/arena/Hex_Yellow_Radomizer.h"
#include "game/arena/TestManager.h"
#include "game/arena/Tile.h"
#include "game/arena/Tiles.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The smallest template a grid accepts: a Tile wired to its Animator, and the mesh randomiser.
Template TileTemplate() {
  // The builder gives the Tile a handle to the Animator on the same object, and the touch tests
  // read the "isOnTile" flag back from that Animator.
  return Template("tile", [](GameObject& root) {
    root.AddComponent<MeshFilter>();
    root.AddComponent<MeshRenderer>();
    auto& randomizer = root.AddComponent<Hex_Yellow_Radomizer>();
    for (int i = 0; i < 4; ++i) randomizer.Hex_Yellow.push_back(MakeMesh("tile" + std::to_string(i)));
    auto& animator = root.AddComponent<Animator>();
    root.AddComponent<Tile>().anim = HandleOf(animator);
  });
}

// Members are destroyed in reverse order: the scope ends before the world it names, and the log
// capture outlives both, so lines written during teardown are caught as well.
class TilesTest : public ::testing::Test {
 protected:
  // A grid on a fresh object; its Start (grid, path head, first step) runs on the first frame.
  Tiles& MakeGrid(int rows, int columns, float offset = 1.0f) {
    GameObject& o = world_.CreateObject("Tiles");
    // The grid sits away from the origin so that a tile placed without regard to its parent shows
    // up in the position check.
    o.transform().SetPosition(Vec3(10.0f, 2.0f, -3.0f));
    Tiles& t = o.AddComponent<Tiles>();
    t.rows = rows;
    t.columns = columns;
    t.offset = offset;
    t.tilePrefab = TileTemplate();
    // Start reads the fields set above, so they have to be in place before this frame. Afterwards
    // the path already holds two cells.
    world_.Frame(kFrame);
    return t;
  }
  void RunSeconds(double seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame: one second is 60 frames even if the
    // division comes out a hair under 60.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) world_.Frame(kFrame);
  }
  // Replaces the grid's path with `cells` (the head last), as if it had grown that way.
  static void SetPath(Tiles& t, std::vector<Vec2> cells) {
    t.paths = std::move(cells);
    // The head is read from the grid's own list because `cells` has just been moved from. An empty
    // path is not allowed here, since back() needs an element. Tile flags and pathComplete keep
    // their earlier values.
    t.selectedIndex = t.paths.back();
    t.neighbors.clear();
  }
  static Component& Toucher(GameObject& character) { return character.AddComponent<TestManager>(); }

  LogCapture log_;  // keeps the candidate lines off the test output
  World world_{7};
  World::Scope current_{world_};  // the tests call the game between frames too
};

TEST_F(TilesTest, LaysOutNamedTilesUnderTheGridWithOneFreshPathHeadInRowZero) {
  Tiles& t = MakeGrid(3, 4, 2.0f);
  ASSERT_EQ(t.tiles.size(), 12u);
  GameObject* tile = t.TileAt(2, 3);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->name(), "X: 2 Y: 3");
  EXPECT_EQ(tile->transform().parent(), &t.transform());
  // Rows run along x and columns along z, each scaled by the offset of 2: 10 + 2 * 2 = 14 and -3 +
  // 3 * 2 = 3, with the height left at 2.
  EXPECT_EQ(tile->transform().position(), Vec3(14.0f, 2.0f, 3.0f));
  EXPECT_NE(tile->GetComponent<MeshFilter>()->mesh, nullptr) << "each new tile gets a mesh variant";
  ASSERT_EQ(t.paths.size(), 2u) << "Start runs the first step at once";
  EXPECT_EQ(t.paths[0].x, 0.0f);
  EXPECT_EQ(t.paths[1], t.paths[0] + Vec2(1, 0)) << "the path leaves row 0 straight ahead";
}

TEST_F(TilesTest, TwoRowsGiveAPathOfTwoCellsCompleteAfterTheFirstStep) {
  Tiles& t = MakeGrid(2, 5);
  ASSERT_EQ(t.paths.size(), 2u);
  EXPECT_EQ(t.paths[1], Vec2(1.0f, t.paths[0].y));
  // The forward step from row 0 lands in row 1, which is already the last row, so the path is
  // complete before any timed step.
  EXPECT_TRUE(t.pathComplete);
  RunSeconds(1.0);
  EXPECT_EQ(t.paths.size(), 2u) << "the sequence ends at its next check";
  for (const Vec2 cell : t.paths)
    EXPECT_TRUE(
        t.TileAt(static_cast<int>(cell.x), static_cast<int>(cell.y))->GetComponent<Tile>()->isTileOnPath);
}

struct CandidateCase {
  const char* name;
  int columns;
  Vec2 head;
  // Compared as an ordered list, so the same cells in another order fail.
  std::vector<Vec2> expected;
};
void PrintTo(const CandidateCase& c, std::ostream* os) {
  *os << c.name;
}

class BoundCheckTest : public TilesTest, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(BoundCheckTest, OffersSidewaysCellsBeforeTheForwardOne) {
  const CandidateCase& c = GetParam();
  Tiles& t = MakeGrid(6, c.columns);
  // Start's first step has already run on this grid, so the list is emptied to leave only the
  // candidates of the call below.
  t.neighbors.clear();
  t.BoundCheck(static_cast<int>(c.head.x), static_cast<int>(c.head.y));
  EXPECT_EQ(t.neighbors, c.expected);
}

// A head at (3, 2) offers column 3, then column 1, then row 4. At an edge the sideways cell
// outside the grid drops out, and row 0 offers no sideways cell at all.
INSTANTIATE_TEST_SUITE_P(
    Heads, BoundCheckTest,
    ::testing::Values(CandidateCase{"RowZero", 5, Vec2(0, 2), {Vec2(1, 2)}},
                      CandidateCase{"ColumnZero", 5, Vec2(3, 0), {Vec2(3, 1), Vec2(4, 0)}},
                      CandidateCase{"LastColumn", 5, Vec2(3, 4), {Vec2(3, 3), Vec2(4, 4)}},
                      CandidateCase{"Middle", 5, Vec2(3, 2), {Vec2(3, 3), Vec2(3, 1), Vec2(4, 2)}},
                      CandidateCase{"TwoColumnsLast", 2, Vec2(1, 1), {Vec2(1, 0), Vec2(2, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AlongsideCase {
  const char* name;
  std::vector<Vec2> path;  // the head last
  Vec2 refused;
};
void PrintTo(const AlongsideCase& c, std::ostream* os) {
  *os << c.name;
}

class NoRunningAlongsideTest : public TilesTest, public ::testing::WithParamInterface<AlongsideCase> {};

TEST_P(NoRunningAlongsideTest, TheNextStepNeverTakesTheRefusedCell) {
  const AlongsideCase& c = GetParam();
  Tiles& t = MakeGrid(8, 6);
  // One draw could miss the refused cell by luck, so the same path is extended under 40 seeds, and
  // a failure names the seed that repeats it.
  for (int seed = 0; seed < 40; ++seed) {
    world_.random().Seed(static_cast<std::uint64_t>(seed));
    // The path is put back for each seed because PathGeneration appends to it; otherwise later
    // rounds would start from a different head.
    SetPath(t, c.path);
    t.PathGeneration();
    ASSERT_EQ(t.paths.size(), c.path.size() + 1);
    EXPECT_NE(t.selectedIndex, c.refused) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NoRunningAlongsideTest,
    ::testing::Values(
        // sideways from (2, 2) to (2, 3): the way back is a path cell
        AlongsideCase{"BackAlongTheRow", {Vec2(0, 2), Vec2(1, 2), Vec2(2, 2), Vec2(2, 3)}, Vec2(2, 2)},
        // ran sideways in row 2 from column 3 to 2, then forward to (3, 2): (3, 3) lies beside (2, 3)
        AlongsideCase{
            "BesideTheRowBelow", {Vec2(0, 3), Vec2(1, 3), Vec2(2, 3), Vec2(2, 2), Vec2(3, 2)}, Vec2(3, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refusal test: from (3, 2) the cell (3, 3) is barred by (2, 3), but (3, 1)
// has no path cell behind it and (4, 2) lies ahead. Comparing the whole set over 60 seeds shows
// that both are really taken and nothing else is.
TEST_F(TilesTest, AfterASidewaysRunBelowTheOtherSideAndForwardStayOpen) {
  Tiles& t = MakeGrid(8, 6);
  std::set<std::pair<int, int>> taken;
  for (int seed = 0; seed < 60; ++seed) {
    world_.random().Seed(static_cast<std::uint64_t>(seed));
    SetPath(t, {Vec2(0, 3), Vec2(1, 3), Vec2(2, 3), Vec2(2, 2), Vec2(3, 2)});
    t.PathGeneration();
    taken.insert({static_cast<int>(t.selectedIndex.x), static_cast<int>(t.selectedIndex.y)});
  }
  EXPECT_EQ(taken, (std::set<std::pair<int, int>>{{3, 1}, {4, 2}}));
}

TEST_F(TilesTest, ATileTouchedBeforeThePathReachesItStaysHidden) {
  Tiles& t = MakeGrid(3, 3);
  // The path has only reached row 1 here, so the touches below come before it enters row 2.
  ASSERT_FALSE(t.pathComplete);
  GameObject& player = world_.CreateObject("player");
  player.SetTag("Player");
  Component& touch = Toucher(player);
  // The column where the path will end is not known yet, so the whole last row is touched.
  for (int c = 0; c < 3; ++c) t.TileAt(2, c)->GetComponent<Tile>()->OnTriggerEnter(touch);
  RunSeconds(2.0);
  ASSERT_TRUE(t.pathComplete);
  const Vec2 last = t.paths.back();
  ASSERT_EQ(last.x, 2.0f);
  GameObject* reached = t.TileAt(2, static_cast<int>(last.y));
  // Reaching the cell sets its flag but does not switch the hidden object back on.
  EXPECT_FALSE(reached->activeSelf());
  EXPECT_TRUE(reached->GetComponent<Tile>()->isTileOnPath) << "the cell is still marked as on the path";
}

struct TouchCase {
  const char* name;
  const char* tag;
  bool onPath;
  bool logged;
  bool hidden;
  bool lit;
};
void PrintTo(const TouchCase& c, std::ostream* os) {
  *os << c.name;
}

class TileTouchTest : public ::testing::TestWithParam<TouchCase> {};

// The handler is called directly and the flag set by hand, so no grid, path or collision is
// needed. A tag other than Player or Bot, such as Hex, must leave the tile unlogged, visible and
// unlit.
TEST_P(TileTouchTest, LightsAPathTileAndHidesAnyOther) {
  const TouchCase& c = GetParam();
  World world;
  LogCapture log;
  GameObject& tileObject = world.Instantiate(TileTemplate());
  Tile& tile = *tileObject.GetComponent<Tile>();
  tile.isTileOnPath = c.onPath;
  GameObject& character = world.CreateObject("character");
  character.SetTag(c.tag);
  tile.OnTriggerEnter(character.AddComponent<TestManager>());
  EXPECT_EQ(log.Contains("Player on tile!"), c.logged);
  EXPECT_EQ(!tileObject.activeSelf(), c.hidden);
  EXPECT_EQ(tileObject.GetComponent<Animator>()->GetBool("isOnTile"), c.lit);
}

INSTANTIATE_TEST_SUITE_P(Touches, TileTouchTest,
                         ::testing::Values(TouchCase{"PlayerOffPath", "Player", false, true, true, false},
                                           TouchCase{"BotOffPath", "Bot", false, true, true, false},
                                           TouchCase{"BotOnPath", "Bot", true, true, false, true},
                                           TouchCase{"PlayerOnPath", "Player", true, true, false, true},
                                           TouchCase{"HexIgnored", "Hex", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------- property

// Grows a whole path on a rows × columns grid and checks the shape every path must have.
void ExpectWellFormedPath(int rows, int columns, std::uint64_t seed) {
  // An ASSERT leaves only this function, so callers must check HasFatalFailure themselves before
  // going on.
  World world(seed);
  GameObject& o = world.CreateObject("Tiles");
  Tiles& t = o.AddComponent<Tiles>();
  t.rows = rows;
  t.columns = columns;
  t.tilePrefab = TileTemplate();
  world.Frame(kFrame);
  // Steps straight away, as the sequence would, without waiting 0.1 s each.
  while (!t.pathComplete) {
    t.neighbors.clear();
    t.PathGeneration();
    // A path without repeats cannot outgrow the grid, so one that keeps growing past rows ×
    // columns ends the loop with a failure.
    ASSERT_LE(t.paths.size(), static_cast<std::size_t>(rows * columns));
  }
  const auto& p = t.paths;
  const std::string where =
      std::to_string(rows) + "x" + std::to_string(columns) + " seed " + std::to_string(seed);
  ASSERT_EQ(p.front().x, 0.0f) << where;
  ASSERT_EQ(p.back().x, static_cast<float>(rows - 1)) << where;
  std::set<std::pair<int, int>> seen;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int r = static_cast<int>(p[i].x);
    const int c = static_cast<int>(p[i].y);
    ASSERT_TRUE(r >= 0 && r < rows && c >= 0 && c < columns) << where;
    // insert reports false in `second` when the cell is already in the set.
    ASSERT_TRUE(seen.insert({r, c}).second) << where << ": cell repeated";
    if (i > 0) {
      // Only forward and one column either way are allowed; (-1, 0) is missing from the list, so a
      // step back fails like a jump.
      const Vec2 step = p[i] - p[i - 1];
      ASSERT_TRUE(step == Vec2(1, 0) || step == Vec2(0, 1) || step == Vec2(0, -1))
          << where << ": step back or jump";
    }
    // Alongside: the cell behind this one is on the path only when the path came forward from it.
    const auto behind = std::find(p.begin(), p.end(), p[i] - Vec2(1, 0));
    if (behind != p.end()) {
      // Take (0, 3), (1, 3), (2, 3), (2, 2), (3, 2): behind the last cell, index 4, is (2, 2) at
      // index 3, which is fine. Continuing to (3, 3) at index 5 would find (2, 3) at index 2
      // instead of 4 and fail.
      ASSERT_EQ(behind - p.begin(), static_cast<std::ptrdiff_t>(i) - 1) << where << ": alongside";
    }
    ASSERT_TRUE(t.TileAt(r, c)->GetComponent<Tile>()->isTileOnPath) << where;
  }
  ASSERT_EQ(std::count_if(p.begin(), p.end(), [&](Vec2 c) { return c.x == static_cast<float>(rows - 1); }), 1)
      << where << ": the path stops at the first cell of the last row";
}

TEST(TilesProperty, EveryPathCrossesTheGridWithoutRepeatingBackingOrRunningAlongside) {
  LogCapture quiet;
  // The fixed seed draws the same sizes and path seeds on each run, so a reported failure can be
  // repeated.
  Random pick(2024);
  for (int n = 0; n < 150; ++n) {
    const int rows = pick.Range(2, 31);
    const int columns = pick.Range(2, 31);
    ExpectWellFormedPath(rows, columns, pick.NextU32());
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The random sizes may miss the extremes, so the smallest grid, a large square and both narrow
  // shapes are run explicitly.
  for (const auto& [rows, columns] :
       {std::pair{2, 2}, std::pair{30, 30}, std::pair{2, 30}, std::pair{30, 2}}) {
    ExpectWellFormedPath(rows, columns, 99);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------- Cube

struct CubeCase {
  const char* name;
  float range;
  // An offset from the cube, not a world position: the test adds it to (1, 0, 1), so a search that
  // ignored the cube's own position would be measured from the wrong place.
  Vec3 target;
  Vec3 expected;
};
void PrintTo(const CubeCase& c, std::ostream* os) {
  *os << c.name;
}

class CubeTest : public ::testing::TestWithParam<CubeCase> {};

TEST_P(CubeTest, ReportsTheStoredDirectionWhoseProbeEndsNearestAndTheLaterOnATie) {
  const CubeCase& c = GetParam();
  World world;
  LogCapture log;
  GameObject& target = world.CreateObject("target");
  target.transform().SetPosition(Vec3(1, 0, 1) + c.target);
  GameObject& probe = world.CreateObject("cube");
  probe.transform().SetPosition(Vec3(1, 0, 1));
  Cube& cube = probe.AddComponent<Cube>();
  cube.searchTileRange = c.range;
  cube.closestObject = target.handle();
  world.Frame(kFrame);
  EXPECT_EQ(cube.closestDirection, c.expected);
  // Whole lines are compared, and the single frame must have written exactly eight of them.
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "Test"), 8);
}

// With range 0 all probes end at the cube itself, so the tie goes to the last direction, (-1, 0,
// -1). The diagonal case expects (-1, 0, 1) as stored, with a length of about 1.41 instead of 1.
INSTANTIATE_TEST_SUITE_P(
    Targets, CubeTest,
    ::testing::Values(CubeCase{"AllTieAtRangeZero", 0.0f, Vec3(3, 0, 4), Vec3(-1, 0, -1)},
                      CubeCase{"StraightAhead", 2.0f, Vec3(0, 0, 9), Vec3(0, 0, 1)},
                      CubeCase{"Behind", 2.0f, Vec3(0, 1, -9), Vec3(0, 0, -1)},
                      CubeCase{"DiagonalNotNormalised", 2.0f, Vec3(-5, 0, 5), Vec3(-1, 0, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble
