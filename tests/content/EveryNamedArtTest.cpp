// Every scene as the game builds it names only sprites and meshes the renderer can draw: a misspelt
// sprite name would otherwise paint a blank rounded box, and a mesh with no shape nothing at all.
// The walk covers every object built (the inactive panels too: the shop in both layouts, the win and
// lose panels, the calendar) and the sprites the screens keep to swap in later.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "content/GameSetup.h"
#include "game/progression/Reward.h"
#include "game/progression/SkinItem.h"
#include "game/progression/SkinsItemHorizontal.h"
#include "game/progression/SkinsPanelHorizontal.h"
#include "game/progression/SkinsShop.h"
#include "game/screens/Menu.h"
#include "game/screens/Rank.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"

namespace crumble {
namespace {

// Puts each parent's name in front until the root is reached, so objects that share a name can be
// told apart in a fault. A root object gives its name alone.
std::string PathOf(const GameObject& object) {
  std::string path = object.name();
  for (const Transform* t = object.transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

// What the walk found wrong, one line each, and what it looked at.
struct Walk {
  // Faults are gathered instead of asserted on the spot, so the test can report all of a scene's
  // faults together and add the scene number to each.
  std::vector<std::string> faults;
  // These totals guard against a walk that finds no fault because it visited too little; the test
  // sets lower limits for them in the game scene.
  int sprites = 0, meshes = 0, figures = 0;
  bool sawShop = false, sawHorizontalShop = false;

  // An empty reference names nothing, so it is neither counted nor a fault. A named one has to
  // resolve to a recipe or a portrait.
  void Sprite(const SpriteRef& sprite, const std::string& where) {
    if (sprite.empty()) return;
    ++sprites;
    if (!sprite.recipe && !sprite.portrait) faults.push_back(where + ": no sprite \"" + sprite.name + "\"");
  }
  // The order of the checks matters: the mesh must exist before its shape is asked for, and only a
  // drawable mesh is asked whether it is a figure. The figures total rises just for a figure that
  // has its rig.
  void Mesh(const MeshRef& mesh, const std::string& where) {
    ++meshes;
    if (!mesh)
      faults.push_back(where + ": no mesh");
    else if (!mesh->drawable())
      faults.push_back(where + ": mesh \"" + mesh->name + "\" has no shape");
    else if (const FigureShape* figure = mesh->figure(); figure && !figure->rig)
      faults.push_back(where + ": figure \"" + mesh->name + "\" has no rig");
    else if (figure)
      ++figures;
  }

  void Object(const GameObject& object) {
    const std::string at = PathOf(object);
    if (const auto* image = object.GetComponent<Image>()) Sprite(image->sprite, at);
    if (object.GetComponent<MeshRenderer>()) {
      // A MeshRenderer with no MeshFilter beside it has nothing to draw, so null is passed on and
      // reported as "no mesh".
      const auto* filter = object.GetComponent<MeshFilter>();
      Mesh(filter ? filter->mesh : nullptr, at);
    }
    if (const auto* body = object.GetComponent<SkinnedMeshRenderer>()) Mesh(body->sharedMesh, at);
    // The sprites the screens hold to put on their images later.
    if (const auto* rank = object.GetComponent<Rank>())
      for (const SpriteRef* s : {&rank->silverTrophySpr, &rank->goldTrophySpr, &rank->platinumTrophySpr,
                                 &rank->diamondTrophySpr, &rank->greenDot})
        Sprite(*s, at + " (Rank)");
    if (const auto* menu = object.GetComponent<Menu>())
      for (const SpriteRef* s :
           {&menu->soundOnSpr, &menu->soundOffSpr, &menu->showNamesSpr, &menu->hideNamesSpr})
        Sprite(*s, at + " (Menu)");
    if (const auto* reward = object.GetComponent<Reward>()) {
      Sprite(reward->selectedSprite, at + " (Reward)");
      Sprite(reward->daySprite, at + " (Reward)");
    }
    if (const auto* item = object.GetComponent<SkinItem>())
      for (const SpriteRef* s : {&item->uncommonSpr, &item->rareSpr, &item->epicSpr})
        Sprite(*s, at + " (SkinItem)");
    if (const auto* item = object.GetComponent<SkinsItemHorizontal>())
      for (const SpriteRef* s :
           {&item->uncommonActiveSpr, &item->rareActiveSpr, &item->epicActiveSpr, &item->uncommonNotActiveSpr,
            &item->rareNotActiveSpr, &item->epicNotActiveSpr})
        Sprite(*s, at + " (SkinsItemHorizontal)");
    // The lookup by the base type finds the shop in either layout, and the cast then decides which
    // flag to set.
    if (const auto* shop = object.GetComponent<SkinsShop>()) {
      (dynamic_cast<const SkinsPanelHorizontal*>(shop) ? sawHorizontalShop : sawShop) = true;
      for (const auto& skin : shop->skins) Sprite(skin->Sprite, at + " (skin " + skin->meshName + ")");
    }
  }
};

struct Build {
  const char* arena;
  const char* shopLayout;  // catalogue.json's "shopLayout"
};

void PrintTo(const Build& b, std::ostream* out) {
  *out << b.arena << " arena, " << b.shopLayout << " shop";
}

// The game set up over a copy of its data with the build's shop layout and arena.
class EveryNamedArt : public ::testing::TestWithParam<Build> {
 protected:
  // Builds a private data and save directory, writes the requested layout into the copied
  // catalogue and sets the game up from there, so the shipped data is only read.
  void SetUp() override {
    const std::filesystem::path source = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::copy(source, dir_ / "data", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir_ / "save");
    // The ordered variant keeps the keys in the order of the file, where plain json would sort
    // them by name when written back.
    nlohmann::ordered_json catalogue;
    std::ifstream(dir_ / "data/catalogue.json") >> catalogue;
    catalogue["shopLayout"] = GetParam().shopLayout;
    // Each stream here is a temporary that closes at its semicolon: the read has ended before the
    // file is truncated, and the new text is complete before SetUpGame loads it.
    std::ofstream(dir_ / "data/catalogue.json") << catalogue.dump(2);
    content::SetupOptions options;
    options.dataDir = dir_ / "data";
    options.saveDir = dir_ / "save";
    options.arena = GetParam().arena;
    options.reachable = true;
    const content::SetupResult result = content::SetUpGame(world, options);
    // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so the
    // directory is removed in that case too.
    ASSERT_EQ(result.exitCode, 0) << result.error;
  }
  void TearDown() override {
    // The shutdown comes before the removal, so anything it might still write finds its directory
    // in place.
    world.Shutdown();
    // With an error_code the removal reports failure without throwing, so a leftover folder does
    // not fail a test that passed.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  World world{1};

 private:
  // Process id, arena and layout together make the name distinct, so builds run at the same time
  // in separate processes do not delete each other's copy.
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() /
      ("crumble-art-" + std::to_string(::getpid()) + "-" + GetParam().arena + "-" + GetParam().shopLayout);
};

TEST_P(EveryNamedArt, ExistsInEverySceneAsBuilt) {
  for (const int scene : {content::kFirstScene, content::kGameScene}) {
    world.LoadSceneNow(scene);
    for (int i = 0; i < 2; ++i) world.Frame(1.0 / 60.0);  // what Start puts on the objects too
    // A fresh walk for each scene keeps the totals below from including what the scene before it
    // held.
    Walk walk;
    for (const auto& object : world.objects()) walk.Object(*object);
    for (const std::string& fault : walk.faults) ADD_FAILURE() << "scene " << scene << ": " << fault;
    // Faults count in both scenes, but the minimum totals and the shop are expected of the game
    // scene only.
    if (scene != content::kGameScene) continue;
    EXPECT_GT(walk.sprites, 100) << "the screens' images";
    EXPECT_GT(walk.meshes, 5) << "the floor and scenery";
    EXPECT_GT(walk.figures, 0) << "the characters";
    // The string_view makes this a comparison of characters; two const char pointers would compare
    // addresses.
    EXPECT_TRUE(std::string_view(GetParam().shopLayout) == "grid" ? walk.sawShop : walk.sawHorizontalShop)
        << "the shop of the layout asked for";
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, EveryNamedArt,
                         ::testing::Values(Build{"hex", "horizontal"}, Build{"hex", "grid"},
                                           Build{"path", "horizontal"}, Build{"path", "grid"}),
                         [](const auto& info) {
                           return std::string(info.param.arena) + "_" + info.param.shopLayout;
                         });

}  // namespace
}  // namespace crumble
