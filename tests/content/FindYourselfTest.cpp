// The player can always find the player's own character: its label follows the names switch as the
// bots' labels do, its marker is on it whatever look it wears, in a colour no floor tile has, and
// nothing the screens draw covers the character or its label, on a screen of any shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "platform/engine/Camera.h"
#include "platform/engine/Rendering.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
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

// Through a whole round of the player's, standing, hopping as the floor goes and falling to the
// death, the ring stays at the player's feet and the label over the player's head, each frame; the
// room the label keeps clear of the bots' names reaches down to those feet, and no bot claims any.
TEST_F(MarkerTest, TheRingAndTheLabelKeepToThePlayerEveryFrame) {
  Load();
  Seconds(0.6);
  ASSERT_TRUE(Click("startButton"));
  int airborne = 0, checked = 0;
  for (double t = 0.0; t < 20.0 && world.FindWithTag("Player"); t += kFrame) {
    Frames(1);
    GameObject* player = world.FindWithTag("Player");
    if (!player || !player->GetComponent<PlayerController>()->characterController->isGrounded()) ++airborne;
    if (!player) break;
    SCOPED_TRACE(::testing::Message() << t << " s after the start press");
    const Vec3 root = player->transform().position();
    const Vec3 feet = root - Vec3(0.0f, 0.6f, 0.0f);  // the mover is 1.2 tall, its origin the middle
    const PlayerMarker* marker = player->GetComponentInChildren<PlayerMarker>();
    ASSERT_NE(marker, nullptr);
    const Vec3 ring = marker->transform().position();
    ASSERT_LT(glm::length(ring - feet - Vec3(0.0f, 0.03f, 0.0f)), 1e-3f) << "the ring at the feet";
    const WorldLabel* label = PlayerLabel();
    ASSERT_NE(label, nullptr);
    const Vec3 text = label->transform().position();
    ASSERT_LT(glm::length(Vec2(text.x - root.x, text.z - root.z)), 0.15f) << "the label over the player";
    ASSERT_GT(text.y, root.y + 0.6f) << "the label above the head";
    ASSERT_NEAR(text.y - label->keepClearBelow, feet.y, 0.05f) << "the cleared room ends at the feet";
    for (const WorldLabel* bot : BotLabels()) ASSERT_EQ(bot->keepClearBelow, 0.0f) << bot->text;
    ++checked;
  }
  EXPECT_GT(checked, 60);
  EXPECT_GT(airborne, 0) << "the round saw the player in the air";
  EXPECT_EQ(world.FindWithTag("Player"), nullptr) << "the player stood still and fell with the floor";
}

// ---- nothing covers the player

// The screens the game is played on: portrait phones and windows, a square one, desktop windows and
// a wide phone held sideways.
constexpr Vec2 kScreens[] = {{540, 960}, {390, 844}, {1080, 1080}, {1280, 720}, {1920, 1080}, {2400, 1080}};

bool Overlap(const Rect& a, const Rect& b) {
  return a.position.x < b.max().x && b.position.x < a.max().x && a.position.y < b.max().y &&
         b.position.y < a.max().y;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(static_cast<int>(r.position.x)) + "," +
         std::to_string(static_cast<int>(r.position.y)) + ")-(" +
         std::to_string(static_cast<int>(r.max().x)) + "," + std::to_string(static_cast<int>(r.max().y)) +
         ")";
}

struct ClearViewTest : RoundWorld {
  // The player's label as it draws on a screen of `size`: its line height as the renderer takes it,
  // its width from an advance of 0.7 of that per letter (wider than the bold font's), with the outline.
  Rect LabelRect(Vec2 size) {
    const WorldLabel* label = PlayerLabel();
    const Camera* camera = world.FindWithTag("MainCamera")->GetComponent<Camera>();
    const Vec3 at = camera->WorldToScreenPoint(label->transform().position(), size);
    const float h = label->LinePixels(at.z, camera->fieldOfView, size.y) * 1.2f;
    const float w = h * 0.7f * static_cast<float>(label->text.size());
    return Rect{{at.x - w * 0.5f, at.y - h * 0.5f}, {w, h}};
  }
  // The character as it projects on the screen: its standing box (the mover's capsule) and the
  // marker ring at its feet (0.72 across the middle, up to 8 % more as it pulses).
  Rect BodyRect(Vec2 size) {
    const Camera* camera = world.FindWithTag("MainCamera")->GetComponent<Camera>();
    const Vec3 root = world.FindWithTag("Player")->transform().position();
    Vec2 lo(1e9f), hi(-1e9f);
    auto add = [&](Vec3 offset) {
      const Vec2 p(camera->WorldToScreenPoint(root + offset, size));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    };
    for (float x : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) {
        add(Vec3(0.3f * x, 0.6f, 0.3f * z));
        add(Vec3(0.78f * x, -0.57f, 0.78f * z));
      }
    return Rect{lo, hi - lo};
  }
  // Every UI object that draws on a screen of `size` (an image that is not clear, a text, a field)
  // and covers the player's label or character, by name.
  std::vector<std::string> Covering(Vec2 size) {
    const Rect label = LabelRect(size), body = BodyRect(size);
    std::vector<std::string> out;
    ForEachUiObject(world, size, [&](GameObject& o, const UiPlacement& p) {
      const Image* image = o.GetComponent<Image>();
      const Text* text = o.GetComponent<Text>();
      const bool draws = (image && image->enabled() && image->color.w > 0.0f) ||
                         (text && text->enabled() && !text->text.empty()) || o.GetComponent<InputField>();
      if (!draws) return;
      const std::string name =
          (o.transform().parent() ? o.transform().parent()->gameObject().name() + "/" : "") + o.name();
      if (Overlap(p.rect, label))
        out.push_back(name + " " + Describe(p.rect) + " over the label " + Describe(label));
      if (Overlap(p.rect, body))
        out.push_back(name + " " + Describe(p.rect) + " over the character " + Describe(body));
    });
    return out;
  }
};

class ClearViewOnArenaTest : public ClearViewTest, public ::testing::WithParamInterface<const char*> {};

// The menu's heading and name field sit above the label and the start button below the feet, and
// every pop-up of the countdown stays clear of both as it grows while the camera widens its view.
TEST_P(ClearViewOnArenaTest, TheMenuAndTheCountdownLeaveThePlayerAndItsLabelInView) {
  prefs().SetString("Arena", GetParam());
  Load();
  Seconds(0.6);
  ASSERT_NE(PlayerLabel(), nullptr);
  ASSERT_TRUE(Drawn(*PlayerLabel())) << "names are on in a new profile";
  for (const Vec2 size : kScreens) {
    SCOPED_TRACE(::testing::Message() << "menu on " << size.x << "x" << size.y);
    EXPECT_EQ(Covering(size), std::vector<std::string>{});
  }
  ASSERT_TRUE(Click("startButton"));
  std::array<int, std::size(kScreens)> faults{};
  for (double t = 0.0; t < 4.2; t += kFrame) {
    Frames(1);
    for (std::size_t i = 0; i < std::size(kScreens); ++i) {
      if (faults[i] > 2) continue;  // a few frames tell the fault
      const std::vector<std::string> covering = Covering(kScreens[i]);
      if (covering.empty()) continue;
      ++faults[i];
      ADD_FAILURE() << kScreens[i].x << "x" << kScreens[i].y << " " << t
                    << " s into the countdown: " << ::testing::PrintToString(covering);
    }
  }
}

// Every control of the menu lies wholly on the screen, down to the smallest phone and either way up,
// and a tap on its middle reaches it (the arena switch beside the start button ran off the right edge
// of phones narrower than 9:16).
TEST_F(ClearViewTest, EveryMenuControlIsWhollyOnScreenAndTappable) {
  Load();
  Seconds(0.6);
  const Vec2 screens[] = {{320, 568}, {360, 800}, {390, 844},  {320, 740},   {540, 960},
                          {568, 320}, {844, 390}, {1280, 720}, {1920, 1080}, {2400, 1080}};
  for (const Vec2 size : screens) {
    SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
    std::vector<std::string> controls;
    ForEachUiObject(world, size, [&](GameObject& o, const UiPlacement& p) {
      if (!o.GetComponent<Button>() && !o.GetComponent<InputField>()) return;
      controls.push_back(o.name());
      const Rect& r = p.rect;
      EXPECT_TRUE(r.position.x >= 0.0f && r.position.y >= 0.0f && r.max().x <= size.x && r.max().y <= size.y)
          << o.name() << " " << Describe(r);
      // What the tap lands on is the control or part of it (a switch may be locked in a new profile).
      const GameObject* at = UiHitTest(world, r.center(), size).target;
      while (at && at != &o)
        at = at->transform().parent() ? &at->transform().parent()->gameObject() : nullptr;
      EXPECT_EQ(at, &o) << "a tap on the middle of " << o.name();
    });
    for (const char* name :
         {"startButton", "arenaButton", "skinsButton", "dailyRewardButton", "playerNameText"})
      EXPECT_NE(std::find(controls.begin(), controls.end(), name), controls.end()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Arenas, ClearViewOnArenaTest, ::testing::Values("hex", "path"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace crumble
