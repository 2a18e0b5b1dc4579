// SceneryContent: builders of the arena's decoration.
//
// Index
//   [data]      reading scenery.json
//   [textures]  the terrain's colour textures
//   [scenery]   fans, coins, signs, floaters, terrain
//   [bounds]    the "BotsBound" ring
//   [crown]     the win panel's crown
#include "content/SceneryContent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/arena/AnimateObject.h"
#include "game/arena/Cash_Spin.h"
#include "game/arena/Crown.h"
#include "game/arena/Frame_fans.h"
#include "game/arena/Side_sign_Anim.h"
#include "game/arena/Terrain_ColorRandomizer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"

namespace crumble::content {
namespace {

constexpr float kPi = 3.14159265f;

// Builds one visible piece. It hangs a new object under `parent`, places it in the parent's space
// and gives it a mesh and a single material. The builders below call it for each shape they draw,
// and the returned reference lets AddFloaters keep a handle to its gem.
GameObject& Part(World& world, const char* name, Transform& parent, const MeshRef& mesh,
                 const MaterialRef& material, Vec3 localPosition, Vec3 localEuler = Vec3(0.0f)) {
  GameObject& o = world.CreateObject(name, &parent);
  o.transform().SetLocalPosition(localPosition);
  o.transform().SetLocalEulerAngles(localEuler);
  o.AddComponent<MeshFilter>().mesh = mesh;
  o.AddComponent<MeshRenderer>().materials = {material};
  return o;
}

MeshRef Box(const char* name, Vec3 size) {
  return MakeMesh(name, BoxShape{size});
}

}  // namespace

// ============================================================================ [data]

SceneryData ReadScenery(const DataNode& root) {
  // The `FloatOr` calls below carry their own fallback followed by the allowed range, so those
  // keys may be left out of the file. The fallbacks repeat the defaults in SceneryData, so a
  // change to one belongs in both places.
  SceneryData s;
  const DataNode look = root["look"];
  s.frame = look["frame"].Color();
  s.fan = look["fan"].Color();
  s.hub = look["hub"].Color();
  s.coin = look["coin"].Color();
  s.sign = look["sign"].Color();
  s.signStripe = look["signStripe"].Color();
  s.floater = look["floater"].Color();

  for (const DataNode& f : root["fans"].Items(0, 32)) {
    SceneryData::Fan fan;
    fan.position = f["position"].Vector3();
    fan.facing = f.FloatOr("facing", 0.0f, -360.0f, 360.0f);
    fan.size = f.FloatOr("size", 3.0f, 0.1f, 50.0f);
    s.fans.push_back(fan);
  }
  for (const DataNode& c : root["coins"].Items(0, 64)) {
    SceneryData::Coin coin;
    coin.position = c["position"].Vector3();
    coin.radius = c.FloatOr("radius", 0.6f, 0.05f, 20.0f);
    s.coins.push_back(coin);
  }
  for (const DataNode& g : root["signs"].Items(0, 32)) {
    SceneryData::Sign sign;
    sign.position = g["position"].Vector3();
    sign.facing = g.FloatOr("facing", 0.0f, -360.0f, 360.0f);
    sign.height = g.FloatOr("height", 10.0f, 0.0f, 100.0f);
    sign.yCenter = g.FloatOr("yCenter", 0.0f, -60.0f, 200.0f);
    sign.speed = g.FloatOr("speed", 0.2f, 0.0f, 100.0f);
    // Without a "size" key the sign keeps its default of 3 by 1.5, which passes the check below. A
    // zero in either direction is refused just as a negative is.
    if (g.Has("size")) sign.size = g["size"].Vector2();
    if (sign.size.x <= 0.0f || sign.size.y <= 0.0f)
      g["size"].Fail("a sign's width and height must be positive");
    s.signs.push_back(sign);
  }
  for (const DataNode& f : root["floaters"].Items(0, 32)) {
    SceneryData::Floater floater;
    floater.position = f["position"].Vector3();
    floater.rotateSpeed = f.FloatOr("rotateSpeed", 0.0f, -3600.0f, 3600.0f);
    floater.moveSpeed = f.FloatOr("moveSpeed", 0.0f, 0.0f, 20.0f);
    floater.range = f.FloatOr("range", 0.0f, 0.0f, 50.0f);
    floater.size = f.FloatOr("size", 1.0f, 0.05f, 50.0f);
    s.floaters.push_back(floater);
  }

  const DataNode t = root["terrain"];
  s.terrain.y = t["y"].Float(-65.0f, 100.0f);
  s.terrain.ringRadius = t["ringRadius"].Float(1.0f, 1000.0f);
  s.terrain.pieces = t["pieces"].Int(1, 128);
  s.terrain.pieceRadius = t["pieceRadius"].Float(0.1f, 500.0f);
  s.terrain.pieceHeight = t["pieceHeight"].Float(0.01f, 100.0f);
  s.terrain.textureSize = t["textureSize"].Int(1, 256);
  for (const DataNode& v : t["variants"].Items(1, 16)) {
    SceneryData::TerrainVariant variant;
    variant.name = v["name"].String();
    // At least one tone is needed: DrawTerrainTextures takes a hash modulo the number of tones,
    // and AddTerrain reads the first tone of the first variant. An empty list would break both.
    for (const DataNode& c : v["colors"].Items(1, 4)) variant.colors.push_back(c.Color());
    s.terrain.variants.push_back(std::move(variant));
  }

  const DataNode b = root["bounds"];
  s.bounds.margin = b["margin"].Float(0.0f, 100.0f);
  s.bounds.bottom = b["bottom"].Float(-65.0f, 1000.0f);
  s.bounds.top = b["top"].Float(-65.0f, 1000.0f);
  // BuildBotsBounds uses top minus bottom as the height of its boxes, so equal values are refused
  // too.
  if (s.bounds.top <= s.bounds.bottom) b["top"].Fail("the bounds' top must lie above their bottom");
  s.bounds.thickness = b["thickness"].Float(0.01f, 100.0f);

  const DataNode crown = root["crown"];
  s.crownSeconds = crown["animationSeconds"].Float(0.0f, 30.0f);
  s.sparkleSeconds = crown["sparkleSeconds"].Float(0.01f, 30.0f);
  return s;
}

// The parsed file only has to live until ReadScenery returns, because SceneryData holds its own
// values and strings.
SceneryData LoadScenery(const std::filesystem::path& dataDir) {
  const DataFile file = DataFile::Load(dataDir / "scenery.json", "scenery.json");
  return ReadScenery(file.root());
}

// ============================================================================ [textures]

std::vector<TextureRef> DrawTerrainTextures(const SceneryData::Terrain& terrain) {
  // ReadScenery already keeps the size at 1 or more; the clamp covers a Terrain filled in by code.
  const int n = std::max(1, terrain.textureSize);
  std::vector<TextureRef> out;
  for (const auto& variant : terrain.variants) {
    Texture tex;
    tex.name = "Terrain_" + variant.name;
    tex.width = n;
    tex.height = n;
    tex.rgba.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4);
    // Facets: the image is cut into 4×4-pixel squares, each split along a diagonal into two triangles,
    // and each triangle takes one of the tones by a fixed hash of its place, so every round's terrain
    // looks the same in a given variant.
    const std::size_t tones = variant.colors.size();
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // Integer division gives the square and the remainders give the place inside it. Pixel (7,
        // 2) lies in square (1, 0) at (3, 2), and since 3 > 2 it belongs to half 1. Pixels on the
        // diagonal itself go to half 0.
        const auto cx = static_cast<std::uint32_t>(x / 4), cy = static_cast<std::uint32_t>(y / 4);
        const std::uint32_t half = (x % 4) > (y % 4) ? 1u : 0u;
        // Multiplication binds tighter than ^, so three products are mixed. The arithmetic is
        // unsigned and may wrap freely. The triangle holding pixel (0, 0) hashes to 0 and so takes
        // the variant's first tone.
        std::uint32_t h = cx * 73856093u ^ cy * 19349663u ^ half * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // Clamping keeps each channel within 0 to 255 after scaling, so the narrowing to a byte
        // below can't wrap. A channel of 0.5 gives 127.5, which rounds to 128.
        const Vec4 c = glm::clamp(variant.colors[h % tones], Vec4(0.0f), Vec4(1.0f));
        // Pixels are stored row by row, four bytes each: with n = 16, pixel (5, 2) starts at (2·16
        // + 5)·4 = 148.
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)) * 4;
        for (int k = 0; k < 4; ++k)
          tex.rgba[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
      }
    }
    // Textures come out in the order of the variants, and are const from here on because they are
    // shared.
    out.push_back(std::make_shared<const Texture>(std::move(tex)));
  }
  return out;
}

// ============================================================================ [scenery]

namespace {

// The scenery's flat colours, one material each, shared by every piece that wears it.
struct SceneryMaterials {
  explicit SceneryMaterials(const SceneryData& data)
      : frame(MakeMaterial("SceneryFrame", data.frame)),
        fan(MakeMaterial("SceneryFan", data.fan)),
        hub(MakeMaterial("SceneryHub", data.hub)),
        coin(MakeMaterial("SceneryCoin", data.coin)),
        sign(MakeMaterial("ScenerySign", data.sign)),
        stripe(MakeMaterial("ScenerySignStripe", data.signStripe)),
        floater(MakeMaterial("SceneryFloater", data.floater)) {}
  MaterialRef frame, fan, hub, coin, sign, stripe, floater;
};

// Fans: a square frame on a post; the fan's own z axis (its spin axis) points the way it faces.
void AddFans(World& world, Transform& parent, const std::vector<SceneryData::Fan>& fans,
             const SceneryMaterials& m) {
  for (std::size_t i = 0; i < fans.size(); ++i) {
    const auto& f = fans[i];
    const float s = f.size;
    // The position is set in world space and the turn is about y only, so heights inside the
    // holder remain world heights. The post's length below depends on this.
    GameObject& holder = world.CreateObject("FanFrame" + std::to_string(i), &parent);
    holder.transform().SetPosition(f.position);
    holder.transform().SetLocalEulerAngles(Vec3(0.0f, f.facing, 0.0f));
    Transform& h = holder.transform();
    // Every part scales with the fan's size. At size 3 the bars are 0.36 thick and centred 1.8
    // from the middle, so their inner faces lie at 1.62. The blades reach about 1.46 at their
    // outer corners and turn clear of the frame.
    const float bar = 0.12f * s, span = 1.2f * s;
    Part(world, "frameTop", h, Box("FrameBarH", Vec3(span, bar, bar)), m.frame, Vec3(0, span * 0.5f, 0));
    Part(world, "frameBottom", h, Box("FrameBarH", Vec3(span, bar, bar)), m.frame, Vec3(0, -span * 0.5f, 0));
    Part(world, "frameLeft", h, Box("FrameBarV", Vec3(bar, span, bar)), m.frame, Vec3(-span * 0.5f, 0, 0));
    Part(world, "frameRight", h, Box("FrameBarV", Vec3(bar, span, bar)), m.frame, Vec3(span * 0.5f, 0, 0));
    // The post hangs from the middle of the bottom bar, and the fan's height cancels out of where
    // it ends. At y = 10 and size 3 it is 18 long, and its foot lies at 10 - 1.8 - 18 = -9.8,
    // which is -8 less half the span.
    Part(world, "post", h, Box("FramePost", Vec3(bar, f.position.y + 8.0f, bar)), m.frame,
         Vec3(0, -span * 0.5f - (f.position.y + 8.0f) * 0.5f, 0));
    // The turning parts get an object of their own, so the spin carries the hub and blades but
    // leaves the frame and post still.
    GameObject& fan = world.CreateObject("fan", &h);
    fan.AddComponent<Frame_fans>();
    // The quarter turn about x lays the cylinder's axis along z, the axis the fan spins about.
    Part(world, "hub", fan.transform(),
         MakeMesh("FanHub", CylinderShape{.radius = 0.12f * s, .height = 0.2f * s}), m.hub, Vec3(0.0f),
         Vec3(90.0f, 0.0f, 0.0f));
    // The offset (-sin a, cos a) is the up direction turned by `a` about z, the same turn the
    // blade itself gets, so each blade points straight out from the hub. Blade 1 at size 3 has a =
    // 120° and sits at about (-0.65, -0.375). The inner ends start at 0.02 of the size, hidden
    // within the hub's radius of 0.12.
    for (int blade = 0; blade < 3; ++blade) {
      const float a = static_cast<float>(blade) * 120.0f;
      const float rad = glm::radians(a);
      Part(world, "blade", fan.transform(), Box("FanBlade", Vec3(0.16f * s, 0.46f * s, 0.04f * s)), m.fan,
           Vec3(-std::sin(rad) * 0.25f * s, std::cos(rad) * 0.25f * s, 0.0f), Vec3(0.0f, 0.0f, a));
    }
  }
}

// Coins: the disc stands on edge in a child, so the holder's turn about y shows as a spin.
void AddCoins(World& world, Transform& parent, const std::vector<SceneryData::Coin>& coins,
              const SceneryMaterials& m) {
  for (std::size_t i = 0; i < coins.size(); ++i) {
    const auto& c = coins[i];
    GameObject& coin = world.CreateObject("Coin" + std::to_string(i), &parent);
    coin.transform().SetPosition(c.position);
    coin.AddComponent<Cash_Spin>();
    // Thickness follows the radius: a coin of radius 0.6 is 0.15 thick.
    Part(world, "disc", coin.transform(),
         MakeMesh("Coin", CylinderShape{.radius = c.radius, .height = c.radius * 0.25f}), m.coin, Vec3(0.0f),
         Vec3(90.0f, 0.0f, 0.0f));
  }
}

// Signs: a board with a stripe across it, bobbing in world y.
void AddSigns(World& world, Transform& parent, const std::vector<SceneryData::Sign>& signs,
              const SceneryMaterials& m) {
  for (std::size_t i = 0; i < signs.size(); ++i) {
    const auto& g = signs[i];
    GameObject& sign = world.CreateObject("SideSign" + std::to_string(i), &parent);
    // The sign starts at the centre of its bobbing, and the y of its position in the data is not
    // used.
    sign.transform().SetPosition(Vec3(g.position.x, g.yCenter, g.position.z));
    sign.transform().SetLocalEulerAngles(Vec3(0.0f, g.facing, 0.0f));
    auto& anim = sign.AddComponent<Side_sign_Anim>();
    anim.height = g.height;
    anim.yCenter = g.yCenter;
    anim.speed = g.speed;
    Part(world, "board", sign.transform(), Box("SignBoard", Vec3(g.size.x, g.size.y, 0.15f)), m.sign,
         Vec3(0.0f));
    // The board's face on this side lies at z = -0.075, and the stripe fills -0.125 to -0.075. It
    // rests against the board without overlapping it, so the two don't fight for the same depth.
    // The other side has no stripe.
    Part(world, "stripe", sign.transform(), Box("SignStripe", Vec3(g.size.x * 0.8f, g.size.y * 0.18f, 0.05f)),
         m.stripe, Vec3(0.0f, 0.0f, -0.1f));
  }
}

// Floaters: the gem (Obj) is turned so that its own z points up, so its spin is about the vertical.
void AddFloaters(World& world, Transform& parent, const std::vector<SceneryData::Floater>& floaters,
                 const SceneryMaterials& m) {
  for (std::size_t i = 0; i < floaters.size(); ++i) {
    const auto& f = floaters[i];
    GameObject& holder = world.CreateObject("Floater" + std::to_string(i), &parent);
    holder.transform().SetPosition(f.position);
    GameObject& gem =
        Part(world, "gem", holder.transform(),
             MakeMesh("Gem", HexPrismShape{.radius = f.size * 0.5f, .height = f.size * 0.5f, .variant = 2}),
             m.floater, Vec3(0.0f), Vec3(-90.0f, 0.0f, 0.0f));
    // The animation sits on the holder and reaches the gem through a handle. Bobbing the holder
    // carries the gem along, while the spin turns the gem alone.
    auto& anim = holder.AddComponent<AnimateObject>();
    anim.Obj = gem.handle();
    // A negative speed also counts as turning, since the data allows both directions. Bobbing
    // needs a speed and a range: a floater with moveSpeed 2 and range 0 stays where it is.
    anim.rotate = f.rotateSpeed != 0.0f;
    anim.rotateSpeed = f.rotateSpeed;
    anim.move = f.range > 0.0f && f.moveSpeed > 0.0f;
    anim.moveSpeed = f.moveSpeed;
    anim.range = f.range;
  }
}

// Terrain: low islands in a ring around the arena's middle, all drawn with one shared material whose
// colour texture the randomizer picks.
void AddTerrain(World& world, Transform& parent, const SceneryData::Terrain& t, Vec2 arenaMiddle,
                Scenery& result) {
  // The arena's middle is a point on the ground plane, so its second coordinate becomes world z.
  const Vec3 middle(arenaMiddle.x, 0.0f, arenaMiddle.y);
  GameObject& terrain = world.CreateObject("Terrain", &parent);
  // The first variant's first tone is the starting colour, or white when there are no variants.
  // This relies on each variant having at least one tone.
  auto material = std::make_shared<TexturedMaterial>(
      MakeMaterial("Terrain", t.variants.empty() ? Vec4(1.0f) : t.variants.front().colors.front()));
  for (int i = 0; i < t.pieces; ++i) {
    // The islands are spaced evenly, starting on the +x side; 14 pieces stand about 25.7° apart.
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(t.pieces);
    // Alternate sizes and heights so the ring reads as a coastline, not a wall.
    const float size = t.pieceRadius * (i % 2 == 0 ? 1.0f : 0.8f);
    // Each island is raised by half its own height, so all of them share a base at t.y whatever
    // their size. With y = -6.5 and a piece height of 3, the tall ones are 4.2 high and top out at
    // -2.3, the others at -3.5.
    const float height = t.pieceHeight * (i % 3 == 0 ? 1.4f : 1.0f);
    Part(world, "island", terrain.transform(),
         MakeMesh("TerrainIsland", HexPrismShape{.radius = size, .height = height, .variant = i % 4}),
         material->base,
         middle + Vec3(std::cos(a) * t.ringRadius, t.y + height * 0.5f, std::sin(a) * t.ringRadius),
         Vec3(0.0f, static_cast<float>(i) * 23.0f, 0.0f));
  }
  // The randomizer gets the same TexturedMaterial whose `base` the islands wear. Giving an island
  // a separate material would leave it out of the colour change.
  auto& randomizer = terrain.AddComponent<Terrain_ColorRandomizer>();
  randomizer.Terrain_Tex = DrawTerrainTextures(t);
  randomizer.Terrain = material;
  // A plain pointer to a component on the "Terrain" object. It doesn't keep that object alive.
  result.terrain = &randomizer;
  result.terrainMaterial = material;
}

}  // namespace

// Builds everything under one root, with the flat materials made first because four of the
// builders share them. Only AddTerrain adds to the result. The bots' bounds and the crown are not
// built here and need their own calls.
Scenery BuildScenery(World& world, const SceneryData& data, const ArenaData& arena) {
  Scenery result;
  GameObject& root = world.CreateObject("Scenery");
  result.root = &root;
  const SceneryMaterials materials(data);
  AddFans(world, root.transform(), data.fans, materials);
  AddCoins(world, root.transform(), data.coins, materials);
  AddSigns(world, root.transform(), data.signs, materials);
  AddFloaters(world, root.transform(), data.floaters, materials);
  AddTerrain(world, root.transform(), data.terrain, arena.middle, result);
  return result;
}

// ============================================================================ [bounds]

float BoundsRadius(const SceneryData::Bounds& bounds, const ArenaData& arena) {
  // The widest layer decides. With 5 rings, a tile radius of 1 and a margin of 0.35 the result is
  // about 9.01; with no layers only the margin is left.
  int rings = 0;
  for (const auto& layer : arena.layers) rings = std::max(rings, layer.rings);
  // The corner tiles of the outermost ring stand rings·√3·R from the middle.
  return static_cast<float>(rings) * std::sqrt(3.0f) * arena.tileRadius + bounds.margin;
}

GameObject& BuildBotsBounds(World& world, const SceneryData& data, const ArenaData& arena) {
  const auto& b = data.bounds;
  GameObject& root = world.CreateObject("BotsBounds");
  // One box along each side of the layers' hexagon: its corners lie at multiples of 60° from +x
  // (LayerTilePositions, GameData.h), so side i faces 30° + 60°·i.
  const float corner = BoundsRadius(b, arena);
  // The walls stand at the middle of the sides, nearer than the corners: a corner distance of 9.01
  // gives about 7.80. With the default margin and thickness, the inner face lies 0.35·cos 30° -
  // 0.3, about 0.003, outside the line through the outermost corner tiles' centres. Changing
  // either value moves that face.
  const float apothem = corner * std::cos(kPi / 6.0f);
  const float height = b.top - b.bottom;
  for (int i = 0; i < 6; ++i) {
    const float a = kPi / 6.0f + static_cast<float>(i) * kPi / 3.0f;
    GameObject& wall = world.CreateObject("BotsBound" + std::to_string(i), &root.transform());
    wall.SetTag("BotsBound");
    wall.transform().SetPosition(Vec3(arena.middle.x + std::cos(a) * apothem, b.bottom + height * 0.5f,
                                      arena.middle.y + std::sin(a) * apothem));
    // The box's local z faces the middle; its local x runs along the side, one side long.
    wall.transform().SetRotation(LookRotation(Vec3(-std::cos(a), 0.0f, -std::sin(a))));
    auto& volume = wall.AddComponent<BoxCollider>();
    // As triggers the walls report contact without blocking movement; turning the bot is left to
    // whatever reacts to the tag.
    volume.SetTrigger(true);
    // In a regular hexagon a side is as long as the distance from the middle to a corner, so
    // `corner` serves as the length.
    volume.SetSize(Vec3(corner, height, b.thickness));
  }
  return root;
}

// ============================================================================ [crown]

void DressCrown(GameObject& crownAnim, const SceneryData& data) {
  auto& crown = crownAnim.AddComponent<Crown>();
  crown.animationSeconds = data.crownSeconds;
  // Copied out so that the lambda holds its own number and the template doesn't depend on `data`
  // still existing when it is used.
  const float seconds = data.sparkleSeconds;
  crown.magicFX = Template("MagicFX", [seconds](GameObject& root) {
    auto& fx = root.AddComponent<ParticleSystem>();
    fx.kind = "sparkle";
    fx.duration = seconds;
    fx.playOnEnable = true;
    fx.destroyWhenDone = true;
  });
}

}  // namespace crumble::content
