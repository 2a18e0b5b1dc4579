#include "content/PathArenaContent.h"

#include <set>

#include "content/GameScene.h"
#include "content/UiBuilders.h"
#include "game/arena/Hex.h"
#include "game/arena/Hex_Yellow_Radomizer.h"
#include "game/arena/PathCollapse.h"
#include "game/arena/PathRunIntro.h"
#include "game/arena/PathTileLook.h"
#include "game/arena/Tile.h"
#include "game/arena/Tiles.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Rendering.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HexCollider.h"

namespace crumble::content {
namespace {

// The hexagon arena's tile turn: the tile object's local z points up (GameScene's tiles).
Quat TileTurn() {
  return QuatFromEulerDegrees(Vec3(-90.0f, 0.0f, 0.0f));
}

// The touch volume on the tile object, sized as the hexagon arena's (Bodies.cpp), and the solid
// surface on a child of its own: in model units, the surface's top at the origin, the volume from a
// little below it to triggerHeight above. The surface is the whole square of the cell, so that
// neighbouring path cells make one floor with no crack between the hexagons to catch a foot. The
// surface's object carries a Hex, so the tile-seeking bots take the tile for a standing tile; with
// no touch volume of its own that Hex never hears a touch, and the tile never crumbles.
GameObject& AddPathTileBodies(GameObject& tile, const ArenaData& arena, float cell, int layer) {
  const float k = arena.modelScale;
  constexpr float kBelow = 0.05f;
  auto& touch = tile.AddComponent<HexCollider>();
  touch.SetTrigger(true);
  touch.SetRadius(arena.tileRadius / k);
  touch.SetHeight((arena.triggerHeight + kBelow) / k);
  touch.SetCenter(Vec3(0.0f, 0.0f, (arena.triggerHeight - kBelow) * 0.5f / k));

  GameObject& surface = tile.world().CreateObject("Surface", &tile.transform());
  surface.SetTag("Hex");
  surface.SetLayer(layer);
  surface.AddComponent<Hex>();
  auto& solid = surface.AddComponent<BoxCollider>();
  solid.SetSize(Vec3(cell / k, cell / k, arena.tileThickness / k));
  solid.SetCenter(Vec3(0.0f, 0.0f, -arena.tileThickness * 0.5f / k));
  return surface;
}

}  // namespace

std::vector<Vec3> PathGridData::BotSpawns() const {
  std::vector<Vec3> out;
  out.reserve(botColumns.size());
  for (const int c : botColumns) out.push_back(CellPosition(-1, c) + Vec3(0, spawnHeight, 0));
  return out;
}

std::optional<PathGridData> ReadPathGrid(const DataNode& root, const ArenaData& arena) {
  if (!root.Has("grid")) return std::nullopt;
  const DataNode g = root["grid"];
  PathGridData d;
  d.rows = g["rows"].Int(2, 200);
  d.columns = g["columns"].Int(2, 200);
  // Neighbouring tiles must not overlap: a pointy-topped tile is 2·R deep along z.
  d.offset = g["offset"].Float(arena.tileRadius * 2.0f, 100.0f);
  d.origin = g["origin"].Vector2();
  d.floorY = arena.layers.front().top;
  d.pathColor = g["pathColor"].Color();
  d.litColor = g["litColor"].Color();
  d.playerColumn = g["playerColumn"].Int(0, d.columns - 1);
  std::set<int> taken{d.playerColumn};
  const auto bots = g["botColumns"].Items(0, static_cast<std::size_t>(d.columns));
  for (const DataNode& b : bots) {
    const int c = b.Int(0, d.columns - 1);
    if (!taken.insert(c).second) b.Fail("column " + std::to_string(c) + " already has a character waiting");
    d.botColumns.push_back(c);
  }
  d.spawnHeight = g["spawnHeight"].Float(0.0f, 20.0f);
  d.graceSeconds = g.FloatOr("graceSeconds", d.graceSeconds, 0.0f, 600.0f);
  d.collapseSeconds = g.FloatOr("collapseSeconds", d.collapseSeconds, 0.0f, 600.0f);
  d.warnSeconds = g.FloatOr("warnSeconds", d.warnSeconds, 0.0f, 60.0f);
  const Vec3 expected = d.PlayerSpawn();
  if (std::abs(arena.playerSpawn.x - expected.x) > 1e-3f ||
      std::abs(arena.playerSpawn.z - expected.z) > 1e-3f ||
      std::abs(arena.playerSpawn.y - expected.y) > 1e-3f)
    root["playerSpawn"].Fail("the player must wait on the start row: expected [" +
                             std::to_string(expected.x) + ", " + std::to_string(expected.y) + ", " +
                             std::to_string(expected.z) + "]");
  return d;
}

std::optional<PathGridData> LoadPathGrid(const std::filesystem::path& dataDir, const std::string& arenaName,
                                         const ArenaData& arena) {
  const std::string shown = "arenas/" + arenaName + ".json";
  const DataFile file = DataFile::Load(dataDir / shown, shown);
  return ReadPathGrid(file.root(), arena);
}

Template MakePathTileTemplate(const ArenaData& arena, const ArenaLooks& looks, const PathGridData& grid) {
  const MaterialRef pathMaterial = MakeMaterial("PathTile", grid.pathColor);
  const MaterialRef litMaterial = MakeMaterial("PathTileLit", grid.litColor);
  const float cell = grid.offset;
  return Template("Tile", [arena, looks, pathMaterial, litMaterial, cell](GameObject& root) {
    // Shaped like the hexagon arena's tile (turned, scaled, the visible tile as first child, the
    // surface at the origin), so the same bodies fit and the tile-seeking bots see it the same way.
    root.SetTag("Hex");
    root.SetLayer(kHexLayer);
    root.transform().SetLocalRotation(TileTurn());
    root.transform().SetLocalScale(Vec3(arena.modelScale));
    auto& animator = root.AddComponent<Animator>();
    auto& tile = root.AddComponent<Tile>();
    tile.anim = HandleOf(animator);
    GameObject& visual = root.world().CreateObject("Hex_Yellow", &root.transform());
    visual.AddComponent<MeshFilter>().mesh =
        looks.tileVariants.empty() ? nullptr : looks.tileVariants.front();
    auto& renderer = visual.AddComponent<MeshRenderer>();
    renderer.materials = {looks.yellow};
    visual.AddComponent<Hex_Yellow_Radomizer>().Hex_Yellow = looks.tileVariants;
    GameObject& surface = AddPathTileBodies(root, arena, cell, kDefaultLayer);  // floor once on the path
    auto& look = root.AddComponent<PathTileLook>();
    look.tile = HandleOf(tile);
    look.tileRenderer = HandleOf<Renderer>(renderer);
    look.plainMaterial = looks.yellow;
    look.pathMaterial = pathMaterial;
    look.litMaterial = litMaterial;
    look.crumblingMaterial = looks.white;
    look.surface = surface.handle();
    look.floorLayer = kHexLayer;
    look.offPathLayer = kDefaultLayer;
  });
}

PathArena BuildPathArena(World& world, const ArenaData& arena, const ArenaLooks& looks,
                         const PathGridData& grid) {
  PathArena out;
  GameObject& root = world.CreateObject("PathArena");
  out.root = &root;

  // The start row is made of the grid's own tiles, path from the start: it holds everyone while
  // they make for the path's first cell, and gives way with it.
  const Template tileTemplate = MakePathTileTemplate(arena, looks, grid);
  GameObject& start = world.CreateObject("StartRow", &root.transform());
  for (int c = 0; c < grid.columns; ++c) {
    GameObject& t = world.Instantiate(tileTemplate, &start.transform());
    t.transform().SetPosition(grid.CellPosition(-1, c));
    t.SetName("Start " + std::to_string(c));
    if (auto* tile = t.GetComponent<Tile>()) tile->isTileOnPath = true;
    if (auto* randomizer = t.GetComponentInChildren<Hex_Yellow_Radomizer>()) randomizer->HexRandomizer();
    out.startRow.push_back(&t);
  }

  GameObject& gridObject = world.CreateObject("Tiles", &root.transform());
  gridObject.transform().SetPosition(grid.CellPosition(0, 0));
  Tiles& tiles = gridObject.AddComponent<Tiles>();
  tiles.rows = grid.rows;
  tiles.columns = grid.columns;
  tiles.offset = grid.offset;
  tiles.tilePrefab = tileTemplate;
  gridObject.SetActive(false);
  out.grid = &gridObject;
  out.tiles = &tiles;

  root.AddComponent<PathRunIntro>().grid = gridObject.handle();
  auto& collapse = root.AddComponent<PathCollapse>();
  collapse.tiles = HandleOf(tiles);
  for (GameObject* t : out.startRow) collapse.startRow.push_back(t->handle());
  collapse.graceSeconds = grid.graceSeconds;
  collapse.collapseSeconds = grid.collapseSeconds;
  collapse.warnSeconds = grid.warnSeconds;
  out.playerSpawn = grid.PlayerSpawn();
  out.botSpawns = grid.BotSpawns();
  return out;
}

void AddPathHint(World& world, GameObject& canvas) {
  Transform* panel = canvas.transform().Find("countDawnPanel");
  if (!panel) return;
  GameObject& hint =
      Box(world, "pathHint", panel->gameObject(), {0.5f, 0.16f}, {0.0f, 0.0f}, {1000.0f, 260.0f});
  Fill(hint, kShade, "ui/pill").raycastTarget = false;
  Label(Box(world, "pathHintTitle", hint, {0.5f, 0.5f}, {0.0f, 50.0f}, {960.0f, 110.0f}),
        "STAY ON THE ORANGE PATH!", 72.0f, kOrange);
  Label(Box(world, "pathHintText", hint, {0.5f, 0.5f}, {0.0f, -55.0f}, {960.0f, 90.0f}),
        "IT CRUMBLES FROM THE START: KEEP AHEAD", 46.0f);
}

}  // namespace crumble::content
