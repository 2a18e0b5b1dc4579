// The shipped catalogue and calendar data, the skins' pictures, and what a bad file says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "ProgressionWorld.h"
#include "content/DataReader.h"
#include "content/GameData.h"
#include "content/ProgressionContent.h"
#include "platform/engine/Rendering.h"
#include "support/CaseNames.h"
#include "support/GameFixture.h"

namespace crumble::content {
namespace {

// The path comes from a macro set at build time, so the shipped data is found whatever directory
// the tests run in.
const std::filesystem::path kData = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";

TEST(ProgressionData, TheCatalogueGivesEveryLookASkinWithItsPortrait) {
  // The looks go to the loader so that it can check each skin's mesh against them. The argument is
  // optional: the layout test below loads the same catalogue without it.
  const LooksData looks = LoadLooks(kData);
  const ProgressionData data = LoadProgression(kData, &looks);
  EXPECT_EQ(data.shopLayout, ShopLayout::Horizontal);
  std::set<std::string> meshes;
  // A set drops duplicates, so its size at the end counts the different rarities in use. Three
  // means that Uncommon, Rare and Epic each have at least one skin.
  std::set<SkinType> rarities;
  for (const Skin& s : data.skins) {
    meshes.insert(s.meshName);
    rarities.insert(s.Type);
    EXPECT_EQ(s.Sprite.name, "skin_" + s.meshName);
    EXPECT_GE(s.Cost, 0);
  }
  EXPECT_GE(data.skins.size(), 13u);
  // This goes from looks to skins: a look added without a catalogue entry fails here and is named
  // in the message. The count above is a lower bound, so the catalogue may grow freely.
  for (const auto& look : looks.hyperCasual) EXPECT_TRUE(meshes.contains(look.name)) << look.name;
  EXPECT_EQ(rarities.size(), 3u);
  // The look a new player wears is owned from the start.
  const auto it = std::find_if(data.skins.begin(), data.skins.end(),
                               [&](const Skin& s) { return s.meshName == looks.defaultSkin; });
  // This has to be an ASSERT, because the next line dereferences the iterator.
  ASSERT_NE(it, data.skins.end());
  EXPECT_TRUE(it->Bought);

  ASSERT_EQ(data.days.size(), 7u);
  // The calendar file and the gifts built into the code must agree day by day, so a change to one
  // needs the same change in the other.
  const std::vector<DailyGift> standard = DailyRewards::StandardGifts();
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(data.days[i].money, standard[i].money) << i;
    EXPECT_EQ(data.days[i].skin, standard[i].skin) << i;
  }
}

// The shipped catalogue builds and opens in either layout, with a cell for every skin.
TEST(ProgressionData, TheShippedCatalogueOpensInBothLayouts) {
  for (const ShopLayout layout : {ShopLayout::Horizontal, ShopLayout::Grid}) {
    testing::ProgressionWorld w(layout);
    // The constructor filled `data` with made-up skins. The scene is built from `data` during
    // Load(), so both the catalogue and the layout have to be replaced before that call.
    w.data = LoadProgression(kData);
    w.data.shopLayout = layout;
    w.Load();
    w.Raise(EventKind::OPEN_SKINS);
    // Each layout has its own panel class with its own Instance, so the cells are counted on the
    // class that matches the layout under test.
    const std::size_t cells = layout == ShopLayout::Grid ? SkinsPanel::Instance->skinItems.size()
                                                         : SkinsPanelHorizontal::Instance->skinItems.size();
    EXPECT_EQ(cells, w.data.skins.size());
  }
}

struct BadCase {
  // Names both the test and its temporary directory, so it must be unique among the cases and made
  // of letters and digits.
  const char* name;
  const char* catalogue;
  const char* daily;
  const char* message;  // part of the error
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgressionDataErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(ProgressionDataErrors, NameTheFileTheKeyAndTheFault) {
  const BadCase& c = GetParam();
  // One directory per case keeps cases that run at the same time in separate processes from
  // overwriting each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("crumble-progression-" + std::string(c.name));
  std::filesystem::create_directories(dir);
  // Each stream is a temporary that closes at the end of its statement, so both files are fully
  // written before the loader opens them.
  std::ofstream(dir / "catalogue.json") << c.catalogue;
  std::ofstream(dir / "daily.json") << c.daily;
  // The looks are the shipped ones, which is why "chef" passes as a look and "wizard" does not.
  const LooksData looks = LoadLooks(kData);
  try {
    (void)LoadProgression(dir, &looks);
    ADD_FAILURE() << "no error";
  } catch (const DataError& e) {
    // Only a part of the message is compared, so a case can leave out whatever text surrounds the
    // key and the fault.
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

// A valid week of seven days, shared by the cases with a bad catalogue so that the calendar cannot
// be the cause of their error.
constexpr const char* kWeek =
    R"({"days": [{"money": 100}, {"skin": "Uncommon"}, {"money": 300}, {"skin": "Rare"}, {"money": 500},
                 {"money": 750}, {"skin": "Epic"}]})";

// Each case has one fault and is otherwise valid. The index in the message points at the offending
// entry: with "chef" listed twice, the second one, skins[1], is blamed. "SixDays" turns this
// round, with a good catalogue and a calendar one day short.
INSTANTIATE_TEST_SUITE_P(
    , ProgressionDataErrors,
    ::testing::Values(
        BadCase{"Rarity", R"({"skins": [{"mesh": "chef", "cost": 1, "rarity": "Legendary"}]})", kWeek,
                "catalogue.json: skins[0].rarity: expected \"Uncommon\", \"Rare\" or \"Epic\""},
        BadCase{"UnknownLook", R"({"skins": [{"mesh": "wizard", "cost": 1, "rarity": "Rare"}]})", kWeek,
                "skins[0].mesh: \"wizard\" is not a look"},
        BadCase{
            "TwiceTheSameLook",
            R"({"skins": [{"mesh": "chef", "cost": 1, "rarity": "Rare"}, {"mesh": "chef", "cost": 2, "rarity": "Rare"}]})",
            kWeek, "skins[1].mesh: \"chef\" has a skin already"},
        BadCase{"Layout",
                R"({"shopLayout": "list", "skins": [{"mesh": "chef", "cost": 1, "rarity": "Rare"}]})", kWeek,
                "shopLayout: expected \"horizontal\" or \"grid\""},
        BadCase{
            "SixDays", R"({"skins": [{"mesh": "chef", "cost": 1, "rarity": "Rare"}]})",
            R"({"days": [{"money": 1}, {"money": 1}, {"money": 1}, {"money": 1}, {"money": 1}, {"money": 1}]})",
            "daily.json: days"}),
    [](const auto& info) { return std::string(info.param.name); });

// A skin's picture is the look as the player wears it: the game scene loaded with the look stored,
// the player's body against the shop's skin of that look (the catalogue and the character are made
// apart, so the two are compared by what they hold).
class PortraitOfALook : public testing::GameFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(PortraitOfALook, HoldsTheMeshAndSlotsThePlayerWears) {
  const std::string look = GetParam();
  // The look must be stored before Load(), since the player's body is dressed from it when the
  // scene is made.
  prefs().SetString("currentSkinName", look);
  Load();
  Frames(1);
  GameObject* player = world.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  const auto* body = player->GetComponentInChildren<SkinnedMeshRenderer>(true);
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(SkinsPanelHorizontal::Instance);
  const SkinList& skins = SkinsPanelHorizontal::Instance->skins;
  const auto skin =
      std::find_if(skins.begin(), skins.end(), [&](const auto& s) { return s->meshName == look; });
  ASSERT_NE(skin, skins.end());
  const std::shared_ptr<const SpritePortrait>& portrait = (*skin)->Sprite.portrait;
  // All three pointers are followed below, so the test stops here if one is missing.
  ASSERT_TRUE(portrait && portrait->mesh && body->sharedMesh);

  EXPECT_EQ(portrait->mesh->name, body->sharedMesh->name);
  const FigureShape* drawn = portrait->mesh->figure();
  const FigureShape* worn = body->sharedMesh->figure();
  ASSERT_TRUE(drawn && worn);
  EXPECT_EQ(drawn->rig, worn->rig);
  EXPECT_EQ(drawn->accent, worn->accent);
  EXPECT_EQ(drawn->clothingFirst, worn->clothingFirst);
  // The sizes must match before the loop, which uses one index for both lists. Slots are compared
  // in order, so the right materials in swapped slots still fail.
  ASSERT_EQ(portrait->materials.size(), body->materials.size());
  for (std::size_t i = 0; i < body->materials.size(); ++i) {
    ASSERT_TRUE(portrait->materials[i] && body->materials[i]) << i;
    EXPECT_EQ(portrait->materials[i]->name, body->materials[i]->name) << i;
    EXPECT_EQ(portrait->materials[i]->color, body->materials[i]->color) << i;
  }
}

// A stickman colour, a whole-body look before the zombie, the zombie, and one after it (slots swapped).
INSTANTIATE_TEST_SUITE_P(Looks, PortraitOfALook,
                         ::testing::Values("stickman_green", "cowboy", "zombie", "astronaut"), ValueNamed());

}  // namespace
}  // namespace crumble::content
