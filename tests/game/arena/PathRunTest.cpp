#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "content/ArenaChoice.h"
#include "content/DataReader.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/Looks.h"
#include "content/PathArenaContent.h"
#include "game/arena/Hex.h"
#include "game/arena/PathGuide.h"
#include "game/arena/PathTileLook.h"
#include "game/arena/Tile.h"
#include "game/arena/Tiles.h"
#include "game/core/EventManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/MemoryPrefsStore.h"

namespace crumble::content {
namespace {

constexpr double kFrame = 1.0 / 60.0;
const std::filesystem::path kData = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";

TEST(PathRunData, TheShippedFileIsAnArenaWithAGridAndEveryoneWaitsOnTheStartRow) {
  const ArenaData arena = LoadArena(kData, "path");
  const auto grid = LoadPathGrid(kData, "path", arena);
  ASSERT_TRUE(grid.has_value());
  EXPECT_LT(glm::distance(arena.playerSpawn, grid->PlayerSpawn()), 1e-4f);
  const auto bots = grid->BotSpawns();
  EXPECT_EQ(bots.size(), grid->botColumns.size());
  for (const Vec3 p : bots) {
    EXPECT_FLOAT_EQ(p.x, grid->CellPosition(-1, 0).x) << "one row before row 0";
    EXPECT_GT(p.y, grid->floorY);
  }
  EXPECT_FALSE(LoadPathGrid(kData, "hex", LoadArena(kData, "hex")).has_value())
      << "the hexagon arena has no grid";
}

struct BadGridCase {
  const char* name;
  const char* pointer;  // JSON pointer of the value replaced
  nlohmann::json value;
  const char* expectedPath;
};
void PrintTo(const BadGridCase& c, std::ostream* os) {
  *os << c.name;
}

class PathRunBadData : public ::testing::TestWithParam<BadGridCase> {};

TEST_P(PathRunBadData, NamesTheKeyThatIsWrong) {
  const BadGridCase& c = GetParam();
  std::ifstream in(kData / "arenas" / "path.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  doc[nlohmann::json::json_pointer(c.pointer)] = c.value;
  const DataFile file = DataFile::Parse(doc.dump(), "arenas/path.json");
  const ArenaData arena = LoadArena(kData, "path");
  try {
    (void)ReadPathGrid(file.root(), arena);
    FAIL() << "accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find(c.expectedPath), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, PathRunBadData,
    ::testing::Values(BadGridCase{"OneRow", "/grid/rows", 1, "grid.rows"},
                      BadGridCase{"TilesOverlap", "/grid/offset", 1.0, "grid.offset"},
                      BadGridCase{"TwoOnOneColumn", "/grid/botColumns", {0, 3}, "grid.botColumns[1]"},
                      BadGridCase{"ColumnOutside", "/grid/playerColumn", 7, "grid.playerColumn"},
                      BadGridCase{"PlayerNotOnTheStartRow", "/grid/spawnHeight", 2.0, "playerSpawn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArenaChoice, TheSwitchFlipsBetweenTheTwoArenasAndTheStoreRemembersIt) {
  MemoryPrefsStore store;
  EXPECT_EQ(ChosenArena(store, "hex"), "hex");
  EXPECT_EQ(ChosenArena(store, "path"), "path") << "nothing stored: the fallback";
  EXPECT_EQ(ToggleArena(store, "hex"), "path");
  EXPECT_EQ(store.GetString(kArenaKey), "path");
  EXPECT_EQ(ChosenArena(store, "hex"), "path");
  EXPECT_EQ(ToggleArena(store, "hex"), "hex");
  store.SetString(kArenaKey, "lava");
  EXPECT_EQ(ChosenArena(store, "hex"), "hex") << "an unknown name reads as the fallback";
  store.SetInt(kArenaKey, 1);
  EXPECT_EQ(ChosenArena(store, "path"), "path");
}

// ---------------------------------------------------------------------------- the built arena

class PathRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arena_ = LoadArena(kData, "path");
    grid_ = *LoadPathGrid(kData, "path", arena_);
    looks_ = MakeArenaLooks(arena_);
    world_.CreateObject("EventManager").AddComponent<EventManager>();
    World::ConstructionScope scope(world_);
    built_ = BuildPathArena(world_, arena_, looks_, grid_);
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) world_.Frame(kFrame);
  }
  void StartCountdown() { EventManager::Instance->TriggerEvent(EventKind::COUNTDOWN_STARTED); }
  // A character's mover standing on a cell, as the player would after landing there.
  GameObject& StandOn(int row, int column, const char* tag) {
    GameObject& c = world_.CreateObject(tag);
    c.SetTag(tag);
    c.transform().SetPosition(grid_.CellPosition(row, column) + Vec3(0.0f, 0.68f, 0.0f));
    auto& mover = c.AddComponent<CharacterController>();
    mover.SetHeight(1.2f);
    mover.SetRadius(0.3f);
    return c;
  }

  LogCapture log_;
  World world_{3};
  World::Scope current_{world_};  // the tests call the game between frames too
  ArenaData arena_;
  PathGridData grid_;
  ArenaLooks looks_;
  PathArena built_;
};

TEST_F(PathRunTest, TheGridWaitsForTheCountdownAndItsPathShowsAsItGrows) {
  Run(1.0);
  EXPECT_FALSE(built_.grid->activeSelf());
  EXPECT_TRUE(built_.tiles->tiles.empty()) << "no grid before the countdown";
  ASSERT_EQ(built_.startRow.size(), static_cast<std::size_t>(grid_.columns));

  StartCountdown();
  Run(kFrame);
  ASSERT_EQ(built_.tiles->tiles.size(), static_cast<std::size_t>(grid_.rows * grid_.columns));
  const std::size_t early = built_.tiles->paths.size();
  Run(1.0);
  EXPECT_GT(built_.tiles->paths.size(), early + 5) << "one cell per 0.1 s while the intro runs";
  for (int r = 0; r < grid_.rows; ++r) {
    for (int c = 0; c < grid_.columns; ++c) {
      GameObject* tile = built_.tiles->TileAt(r, c);
      const bool onPath = built_.tiles->IsOnPath(Vec2(r, c));
      EXPECT_EQ(tile->GetComponent<Tile>()->isTileOnPath, onPath);
      const auto* look = tile->GetComponent<PathTileLook>();
      EXPECT_EQ(look->tileRenderer->material(), onPath ? look->pathMaterial : look->plainMaterial);
    }
  }
  EXPECT_EQ(built_.tiles->TileAt(0, 0)->transform().position(), grid_.CellPosition(0, 0));
}

TEST_F(PathRunTest, AStandingCharacterLightsThePathAndDropsThroughAnyOtherTile) {
  StartCountdown();
  Run(kFrame);
  const int start = static_cast<int>(built_.tiles->paths.front().y);
  const int other = start == 0 ? 1 : 0;
  StandOn(0, start, "Player");
  StandOn(0, other, "Bot");
  Run(0.1);
  GameObject* path = built_.tiles->TileAt(0, start);
  GameObject* dropped = built_.tiles->TileAt(0, other);
  EXPECT_TRUE(path->activeSelf());
  EXPECT_TRUE(path->GetComponent<Animator>()->GetBool("isOnTile"));
  const auto* look = path->GetComponent<PathTileLook>();
  EXPECT_EQ(look->tileRenderer->material(), look->litMaterial);
  EXPECT_FALSE(dropped->activeSelf());
  EXPECT_TRUE(log_.Contains("Player on tile!"));
  // A touch never drops a path tile, nor marks it crumbling: the path gives way by its collapse alone.
  const Hex* top = path->GetComponentInChildren<Hex>();
  ASSERT_NE(top, nullptr);
  Run(5.0);
  EXPECT_FALSE(top->isDissapearing);
  EXPECT_TRUE(path->activeSelf());
  EXPECT_TRUE(built_.tiles->TileAt(grid_.rows - 1, 0)->activeSelf()) << "an untouched tile stays";
}

// The start row holds everyone until the path gives way: a touch neither drops it nor marks it
// crumbling, and the floor searches take it for floor.
TEST_F(PathRunTest, TheStartRowIsSafeFloorUntilThePathGivesWay) {
  StartCountdown();
  Run(kFrame);
  GameObject* start = built_.startRow[static_cast<std::size_t>(grid_.playerColumn)];
  StandOn(-1, grid_.playerColumn, "Player");
  Run(5.0);
  EXPECT_TRUE(start->activeSelf());
  EXPECT_TRUE(start->GetComponent<Tile>()->isTileOnPath);
  EXPECT_FALSE(start->GetComponentInChildren<Hex>()->isDissapearing);
  EXPECT_EQ(start->GetComponentInChildren<Hex>()->gameObject().layer(), kHexLayer);
}

// The path gives way from its first cell, in the order it grew, each cell turning crumbling a little
// before it goes; once its last cell has gone nothing of the floor is left, touched or not.
TEST_F(PathRunTest, ThePathGivesWayFromItsStartAndTheFloorIsGoneWhenItsLastCellIs) {
  StartCountdown();
  Run(4.0);  // the intro: the whole path has grown
  ASSERT_TRUE(built_.tiles->pathComplete);
  const std::vector<Vec2> path = built_.tiles->paths;
  const auto tile = [&](std::size_t k) {
    return built_.tiles->TileAt(static_cast<int>(path[k].x), static_cast<int>(path[k].y));
  };
  const auto crumbling = [&](std::size_t k) {
    return tile(k)->GetComponentInChildren<Hex>()->isDissapearing;
  };
  EventManager::Instance->TriggerEvent(EventKind::GAME_STARTED);
  const double pace = grid_.collapseSeconds / static_cast<double>(path.size() - 1);
  Run(grid_.graceSeconds - grid_.warnSeconds - 0.1);
  EXPECT_FALSE(crumbling(0));
  Run(0.2);
  EXPECT_TRUE(crumbling(0)) << "warned " << grid_.warnSeconds << " s before it goes";
  EXPECT_TRUE(tile(0)->activeSelf());
  for (GameObject* t : built_.startRow)
    EXPECT_TRUE(t->GetComponentInChildren<Hex>()->isDissapearing) << "the start row is warned with it";
  Run(grid_.warnSeconds);
  EXPECT_FALSE(tile(0)->activeSelf());
  EXPECT_TRUE(tile(1)->activeSelf());
  for (GameObject* t : built_.startRow) EXPECT_FALSE(t->activeSelf()) << "and goes with it";
  // Part way through, the cells due has gone and the rest stands, in path order.
  Run(grid_.collapseSeconds * 0.45 - 0.1);
  const std::size_t half = static_cast<std::size_t>(std::floor((grid_.collapseSeconds * 0.45) / pace)) + 1;
  for (std::size_t k = 0; k < path.size(); ++k) EXPECT_EQ(tile(k)->activeSelf(), k >= half) << "cell " << k;
  Run(grid_.collapseSeconds * 0.55 + 0.2);
  for (int r = 0; r < grid_.rows; ++r)
    for (int c = 0; c < grid_.columns; ++c)
      EXPECT_FALSE(built_.tiles->TileAt(r, c)->activeSelf()) << r << "," << c;
  for (GameObject* t : built_.startRow) EXPECT_FALSE(t->activeSelf());
}

TEST_F(PathRunTest, TheFloorSearchesSeeThePathAndNoOtherOrHiddenTile) {
  StartCountdown();
  Run(kFrame);
  // What the tile-seeking bot (and the autopilot) asks of a tile: a collider on the tile layer whose
  // object carries a Hex that is not crumbling, with a solid collider to aim into.
  auto seek = [&](const GameObject& tile) {
    std::vector<Collider*> found;
    Physics::OverlapSphere(world_, tile.transform().position(), 0.2f, LayerMask({kHexLayer}), found);
    for (Collider* c : found) {
      const Hex* hex = c->gameObject().GetComponent<Hex>();
      if (hex && !hex->isDissapearing && !c->isTrigger()) return true;
    }
    return false;
  };
  const Vec2 first = built_.tiles->paths.front();
  GameObject* path = built_.tiles->TileAt(static_cast<int>(first.x), static_cast<int>(first.y));
  GameObject* off = nullptr;
  for (int c = 0; c < grid_.columns && !off; ++c)
    if (!built_.tiles->IsOnPath(Vec2(grid_.rows - 1, c))) off = built_.tiles->TileAt(grid_.rows - 1, c);
  ASSERT_NE(off, nullptr);
  EXPECT_TRUE(seek(*path));
  EXPECT_FALSE(seek(*off)) << "a tile off the path drops whoever steps on it: it is no floor to go to";
  Run(6.0);  // the whole path has grown
  for (int r = 0; r < grid_.rows; ++r)
    for (int c = 0; c < grid_.columns; ++c)
      EXPECT_EQ(seek(*built_.tiles->TileAt(r, c)), built_.tiles->IsOnPath(Vec2(r, c))) << r << "," << c;
  path->SetActive(false);
  EXPECT_FALSE(seek(*path));
}

// How a runner keeps to the path: where it makes for, from where it stands, with others about.
TEST_F(PathRunTest, ARunnerWaitsAheadOfTheCrumblingAndQueuesOneToACell) {
  StartCountdown();
  Run(4.0);
  ASSERT_TRUE(built_.tiles->pathComplete);
  const std::vector<Vec2> path = built_.tiles->paths;
  ASSERT_GE(path.size(), 5u);
  const auto tile = [&](std::size_t k) {
    return built_.tiles->TileAt(static_cast<int>(path[k].x), static_cast<int>(path[k].y));
  };
  const auto at = [&](std::size_t k) {
    const Vec3 p = tile(k)->transform().position();
    return Vec2(p.x, p.z);
  };
  const float lead = 2.0f * grid_.offset;  // two cells of standing path behind it
  // Where a runner standing at `from` (x, z) makes for, with the others at `others`.
  const auto goal = [&](Vec2 from, std::vector<Vec2> others) -> std::optional<Vec2> {
    others.push_back(from);  // the runner itself is among the characters
    const auto to = PathWayAhead(*built_.tiles, Vec3(from.x, grid_.floorY + 0.6f, from.y), lead, others);
    if (!to) return std::nullopt;
    return from + *to;
  };
  const auto near = [](std::optional<Vec2> got, Vec2 want) {
    return got && glm::distance(*got, want) < 1e-3f;
  };
  const Vec2 nudge(0.05f, 0.0f);  // a little off the middle

  EXPECT_TRUE(near(goal(at(0) + nudge, {}), at(1))) << "at the front: on, to the next cell grown";
  EXPECT_TRUE(near(goal(at(2) + nudge, {}), at(2))) << "two cells ahead: waits in its cell's middle";
  const Vec2 behind = at(2) + (at(1) - at(2)) * 0.5f;
  EXPECT_TRUE(near(goal(at(2), {behind}), at(3))) << "pressed from behind: makes room";
  EXPECT_TRUE(near(goal(at(2), {behind, at(3)}), at(2))) << "but not onto a cell taken";
  tile(2)->GetComponentInChildren<Hex>()->isDissapearing = true;
  EXPECT_TRUE(near(goal(at(2), {at(3)}), at(3))) << "its cell crumbling: on, taken or not";

  // Off the path, on the start row: along the row to the first cell's column, then onto it.
  const int first = static_cast<int>(path.front().y);
  const int aside = first == 0 ? 2 : first - 1 - (first > 1 ? 1 : 0);
  const Vec3 start = grid_.CellPosition(-1, aside);
  const auto along = goal(Vec2(start.x, start.z), {});
  ASSERT_TRUE(along.has_value());
  EXPECT_FLOAT_EQ(along->x, start.x) << "no step across the tiles beside the path";
  EXPECT_FLOAT_EQ(along->y, at(0).y);
  const Vec3 inLine = grid_.CellPosition(-1, first);
  EXPECT_TRUE(near(goal(Vec2(inLine.x, inLine.z), {}), at(0)));

  for (std::size_t k = 0; k < path.size(); ++k) tile(k)->SetActive(false);
  EXPECT_FALSE(goal(Vec2(inLine.x, inLine.z), {}).has_value()) << "nothing standing: nowhere to go";
}

}  // namespace
}  // namespace crumble::content
