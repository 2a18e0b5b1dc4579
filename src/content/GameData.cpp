/*
 * Turns the JSON settings under the data directory into plain structs, and computes where the
 * tiles of a hex layer stand. Each loader reads one file, passes values through range limits and
 * then compares them with values read before them, so the order of the reads matters. A failed
 * check raises an error that ends the load, so a caller gets a complete struct or none.
 * LoadGameData runs the three loaders and adds the one check that needs both arena and tuning.
 * LayerTilePositions works later on the arena struct alone and reads no file.
 */
#include "content/GameData.h"

#include <cmath>
#include <set>

#include "content/DataReader.h"
#include "content/Figures.h"

namespace crumble::content {
namespace {

DataFile Open(const std::filesystem::path& dataDir, const std::string& relative) {
  return DataFile::Load(dataDir / relative, relative);
}

}  // namespace

// The layer index isn't checked here, so it must be below arena.layers.size().
std::vector<Vec2> LayerTilePositions(const ArenaData& arena, std::size_t layer) {
  // Pointy-topped hexagons on axial coordinates (q, r): neighbours sqrt(3)·R apart along x,
  // rows 1.5·R apart along z.
  const int rings = arena.layers[layer].rings;
  const float r = arena.tileRadius;
  std::vector<Vec2> out;
  // Ring k adds 6k tiles to the middle one, which sums to the reserved count: 2 rings give 1 + 6 +
  // 12 = 19.
  out.reserve(static_cast<std::size_t>(arena.TilesPerLayer(layer)));
  auto place = [&](int q, int s) {
    // Each row shifts x by half a tile, which makes the rows interlock. With a radius of 0.7,
    // neighbours in a row stand about 1.21 apart and rows 1.05.
    out.emplace_back(
        arena.middle.x + r * std::sqrt(3.0f) * (static_cast<float>(q) + static_cast<float>(s) * 0.5f),
        arena.middle.y + r * 1.5f * static_cast<float>(s));
  };
  place(0, 0);
  // Ring k: start k steps in one direction, then walk k steps along each of the six sides.
  static constexpr int kDirs[6][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, 0}, {-1, 1}, {0, 1}};
  for (int k = 1; k <= rings; ++k) {
    // For k = 1 the walk places (-1,1), (0,1), (1,0), (1,-1), (0,-1), (-1,0), and its last step
    // returns to the start. Placing before stepping keeps each corner from being laid twice.
    int q = -k, s = k;  // corner at direction 4 × k
    for (const auto& d : kDirs)
      for (int step = 0; step < k; ++step) {
        place(q, s);
        q += d[0];
        s += d[1];
      }
  }
  return out;
}

ArenaData LoadArena(const std::filesystem::path& dataDir, const std::string& arenaName) {
  const DataFile file = Open(dataDir, "arenas/" + arenaName + ".json");
  const DataNode root = file.root();
  ArenaData a;
  const DataNode tile = root["tile"];
  a.tileRadius = tile["radius"].Float(0.05f, 20.0f);
  a.tileThickness = tile["thickness"].Float(0.01f, 10.0f);
  a.triggerHeight = tile["triggerHeight"].Float(0.01f, 5.0f);
  // The upper limit depends on the radius, so the radius must be read first: 0.7 allows a gap of
  // up to 0.35.
  a.tileGap = tile.FloatOr("gap", 0.0f, 0.0f, a.tileRadius * 0.5f);
  a.modelScale = tile["modelScale"].Float(0.01f, 1000.0f);
  a.middle = root["middle"].Vector2();
  a.playerSpawn = root["playerSpawn"].Vector3();
  // The minimum of one layer is what makes the front() and back() calls below valid.
  for (const DataNode& layer : root["layers"].Items(1, 16)) {
    ArenaData::Layer l;
    l.top = layer["top"].Float(-60.0f, 200.0f);
    l.rings = layer["rings"].Int(0, 40);
    // With a thickness of 0.35 and a layer at 0, the next top must be below -0.35; exactly -0.35
    // is refused. The first layer has nothing to compare with.
    if (!a.layers.empty() && l.top >= a.layers.back().top - a.tileThickness)
      layer["top"].Fail(
          "layers go from the top down, each below the one before by more than the tile thickness");
    a.layers.push_back(l);
  }
  if (a.playerSpawn.y <= a.layers.front().top)
    root["playerSpawn"].At(1).Fail("the spawn point must be above the top layer");
  const DataNode water = root["water"];
  a.waterY = water["y"].Float(-65.0f, 1000.0f);
  // Tops strictly descend, so back() is the lowest layer and this single comparison covers them
  // all.
  if (a.waterY >= a.layers.back().top) water["y"].Fail("the water must lie below the lowest layer");
  a.waterSize = water.FloatOr("size", 400.0f, 1.0f, 100000.0f);
  const DataNode look = root["look"];
  a.yellow = look["yellow"].Color();
  a.white = look["white"].Color();
  a.water = look["water"].Color();
  for (const DataNode& v : look["variants"].Items(4, 4)) {
    ArenaData::Variant variant;
    variant.name = v["name"].String();
    variant.bevel = v.FloatOr("bevel", 0.0f, 0.0f, 1.0f);
    variant.chamfer = v.FloatOr("chamfer", 0.0f, 0.0f, 1.0f);
    a.variants.push_back(variant);
  }
  return a;
}

TuningData LoadTuning(const std::filesystem::path& dataDir) {
  const DataFile file = Open(dataDir, "tuning.json");
  const DataNode root = file.root();
  TuningData t;
  t.fixedDeltaTime = root["fixedDeltaTime"].Float(0.001f, 0.1f);
  const DataNode c = root["controller"];
  t.speed = c["speed"].Float(0.0f, 100000.0f);
  // Below 100 a character off the floor falls for minutes before it counts as dead: endless rounds.
  t.gravity = c["gravity"].Float(100.0f, 100000.0f);
  t.jumpValue = c["jumpValue"].Float(0.0f, 100000.0f);
  t.jumpDuration = c["jumpDuration"].Float(0.0f, 10.0f);
  const DataNode m = root["mover"];
  t.moverRadius = m["radius"].Float(0.01f, 10.0f);
  t.moverHeight = m["height"].Float(0.02f, 20.0f);
  // A capsule is two half spheres with a cylinder between, so at exactly twice the radius the
  // cylinder vanishes and a sphere is left.
  if (t.moverHeight < 2 * t.moverRadius)
    m["height"].Fail("the capsule's height must be at least twice its radius");
  t.skinWidth = m["skinWidth"].Float(0.0f, 1.0f);
  t.stepOffset = m["stepOffset"].Float(0.0f, 5.0f);
  t.slopeLimit = m["slopeLimit"].Float(0.0f, 90.0f);
  const DataNode cam = root["camera"];
  t.cameraOffset = cam["offset"].Vector3();
  t.fieldOfView = cam["fieldOfView"].Float(1.0f, 179.0f);
  // Without the key, the default colour in TuningData stays.
  if (cam.Has("background")) t.background = cam["background"].Color();
  const DataNode label = root["nameLabel"];
  t.playerLabelPosition = label["playerLocalPosition"].Vector3();
  t.labelFontSize = label["fontSize"].Float(0.01f, 10.0f);
  t.labelMaxScreenHeight = label.FloatOr("maxScreenHeight", 0.0f, 0.0f, 1.0f);
  t.labelText = label["textColor"].Color();
  t.labelBlue = label["blue"].Color();
  t.labelPink = label["pink"].Color();
  return t;
}

LooksData LoadLooks(const std::filesystem::path& dataDir) {
  const DataFile file = Open(dataDir, "looks.json");
  const DataNode root = file.root();
  LooksData l;
  // Both limits are 11, so the file can state the index but not move it.
  l.zombieIndex = root["zombieIndex"].Int(11, 11);
  const DataNode mats = root["materials"];
  l.base = mats["base"].Color();
  l.skin = mats["skin"].Color();
  l.zombieSkin = mats["zombieSkin"].Color();
  std::set<std::string> names;
  // At least 13 looks are required: indices 0 to 11, the last being the zombie's, and one more
  // after it.
  for (const DataNode& look : root["hyperCasual"].Items(static_cast<std::size_t>(l.zombieIndex) + 2)) {
    LooksData::Look entry;
    entry.name = look["name"].String();
    if (entry.name.find("stickman") != std::string::npos)
      look["name"].Fail(
          "a whole-body look's name must not contain \"stickman\" (that picks the stickman body)");
    if (!names.insert(entry.name).second)
      look["name"].Fail("the name " + QuoteData(entry.name) + " is used twice");
    if (look.Has("params")) {
      const DataNode params = look["params"];
      // Unknown keys are refused so that a misspelt one is reported instead of silently leaving
      // its default in place.
      for (const auto& [key, value] : params.Members())
        if (key != "hat" && key != "r" && key != "g" && key != "b")
          value.Fail("is not a look parameter (hat, r, g, b)");
      entry.hat = params.IntOr("hat", 0, 0, kHatCount);
      const bool r = params.Has("r"), g = params.Has("g"), b = params.Has("b");
      // Passes only when the three flags agree. With none of them set, accent stays empty, which
      // Look treats as its own case, distinct from black.
      if (r != g || g != b) params.Fail("the accent colour needs all of r, g and b");
      if (r)
        entry.accent = Vec4(params["r"].Float(0, 1), params["g"].Float(0, 1), params["b"].Float(0, 1), 1.0f);
    }
    l.hyperCasual.push_back(std::move(entry));
  }
  const DataNode stick = root["stickman"];
  l.stickmanMesh = stick["mesh"].String();
  static constexpr const char* kColours[] = {"stickman_white", "stickman_red", "stickman_green",
                                             "stickman_orange"};
  const auto colours = stick["colours"].Items(4, 4);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    LooksData::Colour c;
    c.name = colours[i]["name"].String();
    // Names are compared by position, so a reordered list fails too and index 0 of l.stickman is
    // always the white one.
    if (c.name != kColours[i])
      colours[i]["name"].Fail(std::string("expected \"") + kColours[i] + "\", found " + QuoteData(c.name));
    c.color = colours[i]["color"].Color();
    l.stickman.push_back(c);
  }
  l.defaultSkin = root["defaultSkin"].String();
  l.arrow = root["nameArrow"].Color();
  const DataNode marker = root["playerMarker"];
  l.markerBand = marker["band"].Color();
  l.markerRim = marker["rim"].Color();
  return l;
}

GameData LoadGameData(const std::filesystem::path& dataDir, const std::string& arenaName) {
  GameData d;
  d.arena = LoadArena(dataDir, arenaName);
  d.tuning = LoadTuning(dataDir);
  d.looks = LoadLooks(dataDir);
  // Characters wait frozen at their spawn until play begins; one already inside a tile's touch volume
  // would crumble the floor under itself before the round starts.
  const ArenaData& a = d.arena;
  // The spawn point is the capsule's centre, so the feet are half the height lower. With height
  // 1.2, top layer 0 and trigger height 0.3, a spawn at 1.0 puts the feet at 0.4 and passes, while
  // 0.8 gives 0.2 and fails, although LoadArena accepts it.
  const float feet = a.playerSpawn.y - d.tuning.moverHeight * 0.5f;
  if (feet <= a.layers.front().top + a.triggerHeight)
    throw DataError("arenas/" + arenaName + ".json: playerSpawn[1]: the player's feet (" +
                    std::to_string(feet) + ") must be above the top layer's touch volume (" +
                    std::to_string(a.layers.front().top + a.triggerHeight) + ")");
  return d;
}

}  // namespace crumble::content
