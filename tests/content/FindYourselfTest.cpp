// The player can always find the player's own character: its label follows the names switch as the
// bots' labels do, and its marker is on it whatever look it wears, in a colour no floor tile has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/PathArenaContent.h"
#include "content/ProgressionContent.h"
#include "game/arena/Name.h"
#include "game/arena/PlayerController.h"
#include "game/arena/PlayerMarker.h"
#include "game/core/EventManager.h"
#include "platform/engine/Rendering.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiQuery.h"
#include "platform/ui/WorldLabel.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

const std::filesystem::path kData = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";

struct RoundWorld : testing::GameFixture {
  bool Click(const std::string& path) {
    GameObject* o = FindByPath(world, path).object();
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->Click();
  }
  // The label of a character as the renderer reads it: drawn while its object is active, the
  // component enabled, the text set and its colour not clear.
  static bool Drawn(const WorldLabel& label) {
    return label.gameObject().activeInHierarchy() && label.enabled() && !label.text.empty() &&
           label.color.w > 0.0f;
  }
  WorldLabel* PlayerLabel() {
    GameObject* player = world.FindWithTag("Player");
    if (!player) return nullptr;
    Name* name = player->GetComponentInChildren<Name>(true);
    return name ? name->nameText.get() : nullptr;
  }
  std::vector<WorldLabel*> BotLabels() {
    std::vector<WorldLabel*> out;
    std::vector<GameObject*> bots;
    world.FindGameObjectsWithTag("Bot", bots);
    for (GameObject* bot : bots)
      if (Name* name = bot->GetComponentInChildren<Name>(true); name && name->nameText)
        out.push_back(name->nameText.get());
    return out;
  }
};

struct LabelCase {
  const char* name;
  int storedNamesOn;
  bool shown;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayerLabelTest : public RoundWorld, public ::testing::WithParamInterface<LabelCase> {};

// The switch means the same for the player's label as for the bots': shown with names on, hidden
// with names off, at the menu, after each press and once the round's bots are named.
TEST_P(PlayerLabelTest, FollowsTheNamesSwitchAsTheBotsLabelsDo) {
  const LabelCase& c = GetParam();
  prefs().SetInt("NamesOn", c.storedNamesOn);
  Load();
  Seconds(0.6);
  WorldLabel* label = PlayerLabel();
  ASSERT_NE(label, nullptr) << "the menu labels the player half a second after start";
  EXPECT_EQ(Drawn(*label), c.shown);

  ASSERT_TRUE(Click("namesButton"));
  EXPECT_EQ(Drawn(*label), !c.shown) << "a press turns the player's label with the switch";
  ASSERT_TRUE(Click("namesButton"));
  EXPECT_EQ(Drawn(*label), c.shown);

  ASSERT_TRUE(Click("startButton"));
  Seconds(4.5);  // every bot spawned and named
  label = PlayerLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(Drawn(*label), c.shown) << "the start press names the player again";
  const std::vector<WorldLabel*> bots = BotLabels();
  if (c.shown) {
    EXPECT_FALSE(bots.empty());
    for (const WorldLabel* bot : bots) EXPECT_TRUE(Drawn(*bot)) << bot->text;
  } else {
    EXPECT_TRUE(bots.empty()) << "with names off the bots get no label at all";
  }
}

INSTANTIATE_TEST_SUITE_P(Switch, PlayerLabelTest,
                         ::testing::Values(LabelCase{"NamesOn", 1, true}, LabelCase{"NamesOff", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the marker

float Distance(Vec4 a, Vec4 b) {
  return glm::length(Vec3(a) - Vec3(b));
}

// The colours the floor shows: every material on the tiles in the scene and what they hold, and
// those a tile turns to as it crumbles or that the path arena gives its tiles.
std::vector<Vec4> FloorColours(World& world) {
  std::vector<Vec4> out;
  for (const char* arena : {"hex", "path"}) {
    const content::GameData data = content::LoadGameData(kData, arena);
    out.insert(out.end(), {data.arena.yellow, data.arena.white});
    if (const auto path = content::LoadPathGrid(kData, arena, data.arena))
      out.insert(out.end(), {path->pathColor, path->litColor});
  }
  std::vector<GameObject*> tiles;
  world.FindGameObjectsWithTag("Hex", tiles);
  for (GameObject* tile : tiles) {
    std::vector<MeshRenderer*> renderers;
    tile->GetComponentsInChildren(renderers, true);
    for (const MeshRenderer* r : renderers)
      for (const MaterialRef& m : r->materials)
        if (m) out.push_back(m->color);
  }
  return out;
}

struct MarkerTest : RoundWorld {};

// Whatever the player wears, the ring is on the player's character, drawn, and of a colour far from
// every floor colour (the crumbling white and the arena's yellow among them); it goes with the death.
TEST_F(MarkerTest, MarksThePlayerInEveryLookAndHidesOnDeath) {
  const content::ProgressionData catalogue = content::LoadProgression(kData);
  ASSERT_FALSE(catalogue.skins.empty());
  for (const Skin& skin : catalogue.skins) {
    SCOPED_TRACE(skin.meshName);
    prefs().SetString("currentSkinName", skin.meshName);
    Load();
    Frames(2);
    GameObject* player = world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    PlayerMarker* marker = player->GetComponentInChildren<PlayerMarker>();
    ASSERT_NE(marker, nullptr) << "an active marker on the player";
    std::vector<MeshRenderer*> parts;
    marker->gameObject().GetComponentsInChildren(parts);
    ASSERT_EQ(parts.size(), 2u) << "a band and its dark rim";
    const Vec4 band = parts[1]->material()->color, rim = parts[0]->material()->color;
    for (const MeshRenderer* part : parts) EXPECT_TRUE(part->enabled());
    EXPECT_GT(Distance(band, rim), 0.8f) << "the rim outlines the band";
    const std::vector<Vec4> floor = FloorColours(world);
    ASSERT_FALSE(floor.empty());
    for (const Vec4& tile : floor) EXPECT_GT(Distance(band, tile), 0.5f) << "a tile shares the band's colour";
  }
  EventManager::Instance->TriggerEvent(EventKind::ON_DIED);
  EXPECT_EQ(world.FindWithTag("Player")->GetComponentInChildren<PlayerMarker>(), nullptr)
      << "hidden once the player is dead";
}

}  // namespace
}  // namespace crumble
