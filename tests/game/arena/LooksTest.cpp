/*
 * Checks how the name of a look becomes a mesh and materials on a character's body, and how trophy
 * points become a rank. The fixture builds a manager with known meshes and materials and a body
 * wearing template ones, so whatever the manager leaves alone can be recognised by name. Named
 * looks run as a table of cases; random looks are drawn often enough to see each result.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/arena/CharacterMeshManager.h"
#include "game/arena/Constants.h"
#include "platform/engine/World.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

// A manager with 16 named looks (the zombie at 11) and the four stickman colours, and a character
// body with two material slots to dress.
struct LookTest : ::testing::Test {
  LookTest() {
    manager = &world.CreateObject("CharacterMeshManager").AddComponent<CharacterMeshManager>();
    // The order matters: the slots a look gets depend on which side of the zombie, at index 11, it
    // stands.
    for (int i = 0; i < 16; ++i)
      manager->characterMeshes.push_back(MakeMesh(i == 11 ? "zombie" : "look" + std::to_string(i)));
    manager->baseMaterial = base;
    manager->skin = skin;
    manager->zombieSkin = zombie;
    for (const char* c : {"white", "red", "green", "orange"})
      manager->stickmanMaterial.push_back(MakeMaterial(c, Vec4(1)));
    GameObject& character = world.CreateObject("character");
    // The renderer sits on a child while the tests pass the parent, so the manager has to search
    // below the object it is given.
    body = &world.CreateObject("body", &character.transform()).AddComponent<SkinnedMeshRenderer>();
    body->sharedMesh = templateMesh;
    body->materials = {templateMaterial, templateMaterial};
    go = &character;
  }
  std::string MeshName() const { return body->sharedMesh ? body->sharedMesh->name : ""; }

  // Owns the objects the three pointers below refer to.
  World world;
  CharacterMeshManager* manager = nullptr;
  SkinnedMeshRenderer* body = nullptr;
  GameObject* go = nullptr;
  // Initialised before the constructor body runs, which is why the body can already hand these
  // materials and the mesh to the manager and the renderer.
  MaterialRef base = MakeMaterial("base", Vec4(1));
  MaterialRef skin = MakeMaterial("skin", Vec4(1));
  MaterialRef zombie = MakeMaterial("zombieSkin", Vec4(1));
  MaterialRef templateMaterial = MakeMaterial("template", Vec4(1));
  MeshRef templateMesh = MakeMesh("templateBody");
};

// The look asked for, then the names expected for the mesh and for the material in each slot.
struct NamedLookCase {
  const char* look;
  const char* mesh;
  const char* slot0;
  const char* slot1;
};

// GoogleTest finds this by argument-dependent lookup and prints the look's name for a failing case
// instead of raw bytes.
void PrintTo(const NamedLookCase& c, std::ostream* os) {
  *os << c.look;
}

class NamedLook : public LookTest, public ::testing::WithParamInterface<NamedLookCase> {};

TEST_P(NamedLook, PicksTheMeshAndFillsTheTwoSlots) {
  const NamedLookCase& c = GetParam();
  manager->InitializeSkin(*go, c.look, CharacterPacks::HyperCasual);
  EXPECT_EQ(MeshName(), c.mesh);
  // Asserted, since the lines below index both slots.
  ASSERT_EQ(body->materials.size(), 2u);
  EXPECT_EQ(body->materials[0]->name, c.slot0);
  EXPECT_EQ(body->materials[1]->name, c.slot1);
}

// The cases sit on both sides of the zombie: look10 gets skin then base, look12 base then skin,
// and the zombie its own skin then base. An unknown name falls back to the first mesh, and so does
// "Zombie", because case counts.
INSTANTIATE_TEST_SUITE_P(HyperCasual, NamedLook,
                         ::testing::Values(NamedLookCase{"look3", "look3", "skin", "base"},
                                           NamedLookCase{"look10", "look10", "skin", "base"},
                                           NamedLookCase{"zombie", "zombie", "zombieSkin", "base"},
                                           NamedLookCase{"look12", "look12", "base", "skin"},
                                           NamedLookCase{"look15", "look15", "base", "skin"},
                                           NamedLookCase{"no such look", "look0", "skin", "base"},
                                           NamedLookCase{"Zombie", "look0", "skin", "base"}),
                         ValueNamed());

TEST_F(LookTest, StickmanColoursMatchExactlyAndOtherNamesLeaveTheTemplate) {
  const std::pair<const char*, const char*> cases[] = {
      {"stickman_white", "white"},   {"stickman_red", "red"},       {"stickman_green", "green"},
      {"stickman_orange", "orange"}, {"stickman_blue", "template"}, {"Stickman_red", "template"}};
  for (const auto& [look, material] : cases) {
    // Put back for each case: otherwise the orange from the case before would still be on the body
    // when stickman_blue is expected to leave the template.
    body->materials = {templateMaterial, templateMaterial};
    manager->InitializeSkin(*go, look, CharacterPacks::Stickman);
    EXPECT_EQ(body->material()->name, material) << look;
    EXPECT_EQ(MeshName(), "templateBody") << "the stickman family keeps its shared mesh";
  }
}

TEST_F(LookTest, RandomLooksReachEveryMeshIncludingTheZombieWithItsSlots) {
  std::set<std::string> seen;
  // With even odds, a given one of the 16 looks is missed in 400 draws with a chance of (15/16) to
  // the 400th, about 6e-12.
  for (int i = 0; i < 400; ++i) {
    manager->InitializeRandomSkin(*go, CharacterPacks::HyperCasual);
    seen.insert(MeshName());
    if (MeshName() == "zombie") {
      EXPECT_EQ(body->materials[0], zombie);
    }
    // A look after the zombie, so its first slot must hold the base material even when an earlier
    // draw left another there.
    if (MeshName() == "look13") {
      EXPECT_EQ(body->materials[0], base);
    }
  }
  // Sixteen and no more: a draw that left the template's mesh on would add a seventeenth name.
  EXPECT_EQ(seen.size(), 16u);
  std::set<std::string> colours;
  for (int i = 0; i < 100; ++i) {
    manager->InitializeRandomSkin(*go, CharacterPacks::Stickman);
    colours.insert(body->material()->name);
  }
  // Also shows that no draw left the template's material in place.
  EXPECT_EQ(colours, (std::set<std::string>{"white", "red", "green", "orange"}));
}

// The cases test both edges of the bands: 13 / 7 is 1 in whole numbers, Silver, while 14 / 7 is 2,
// Gold. 28 / 7 is 4, Diamond, where 1000 stays too, and a negative count gives the lowest rank.
TEST(Ranks, TrophyPointsMapToSevenPointBandsCappedAtDiamond) {
  const std::pair<int, Ranks> cases[] = {{0, Ranks::Bronze},     {6, Ranks::Bronze},    {7, Ranks::Silver},
                                         {13, Ranks::Silver},    {14, Ranks::Gold},     {20, Ranks::Gold},
                                         {21, Ranks::Platinum},  {27, Ranks::Platinum}, {28, Ranks::Diamond},
                                         {1000, Ranks::Diamond}, {-3, Ranks::Bronze}};
  for (const auto& [points, rank] : cases) EXPECT_EQ(Constants::RankOfPoints(points), rank) << points;
}

}  // namespace
}  // namespace crumble
