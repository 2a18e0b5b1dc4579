// The calendar and the shop through the real program: a script plays the menu and the panels as a
// player would, then the save is read back.
#include <gtest/gtest.h>

#include <regex>

#include "RunCrumble.h"
#include "game/progression/SkinsPanelHorizontal.h"

namespace crumble::testing {
namespace {

constexpr const char* kNow = "2026-05-01T10:00:00Z";
constexpr const char* kStartingSkin = "stickman_white";  // catalogue index 0, owned from the start

nlohmann::json DataFile(const char* name) {
  return nlohmann::json::parse(ReadFile(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data" / name));
}

// The skins bought with money: indices i > 0 whose "Skin<i>Bought" is 1.
std::vector<int> BoughtSkins(const std::map<std::string, PrefValue>& prefs) {
  static const std::regex kKey(R"(Skin(\d+)Bought)");
  std::vector<int> out;
  for (const auto& [key, value] : prefs) {
    std::smatch m;
    if (std::regex_match(key, m, kKey) && IntPref(prefs, key) == 1 && std::stoi(m[1]) > 0)
      out.push_back(std::stoi(m[1]));
  }
  return out;
}

TEST(ProgressionEndToEnd, ClaimTheFirstDayThenBuyARandomSkinAndEquipAnotherByATap) {
  const nlohmann::json daily = DataFile("daily.json");
  const nlohmann::json catalogue = DataFile("catalogue.json");
  ASSERT_EQ(catalogue.value("shopLayout", ""), "horizontal") << "the script plays the strip shop";
  ASSERT_EQ(catalogue["skins"][0]["mesh"], kStartingSkin);
  const int dayOne = daily["days"][0].at("money").get<int>();
  const int price = SkinsPanelHorizontal::kRandomSkinPrice;
  // Short of the price until the calendar's first day is claimed.
  const int before = price - dayOne + 50;

  TempDir save("progression");
  WritePrefs(save.path(), {{"Money", std::int64_t{before}}});
  const std::filesystem::path script = save.path() / "shop.script";
  WriteFile(script, R"(# the calendar: claim day one, close
wait 0.5
expect-visible dailyRewardButton
click dailyRewardButton
wait 0.5
expect-visible DailyRewards/panel
click claimButton
wait 0.5
pref Money
pref DailyReward
click DailyRewards/closeButton
wait 0.5
expect-hidden DailyRewards/panel
# the shop: a random skin, confirmed; then the first skin again by a tap on its cell
click skinsButton
wait 0.5
expect-visible SkinsPanelHorizontal/panel
click randomSkinButton
wait 3
expect-visible randomSkinPanel/niceButton
click niceButton
wait 0.5
expect-hidden niceButton
pref Money
pref currentSkinName
click skinItems0/skinImg
wait 0.5
pref currentSkinName
click SkinsPanelHorizontal/closeButton
wait 0.5
expect-hidden SkinsPanelHorizontal/panel
expect-visible startButton
quit
)");
  const RunResult run = RunCrumble({"--headless", "--seed", "5", "--now", kNow, "--script", script.string(),
                                    "--save-dir", save.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

  const auto prefs = ReadPrefs(save.path());
  const std::vector<int> bought = BoughtSkins(prefs);
  ASSERT_EQ(bought.size(), 1u) << "one skin bought";
  const std::string boughtMesh = catalogue["skins"][static_cast<std::size_t>(bought[0])]["mesh"];
  ASSERT_NE(boughtMesh, kStartingSkin);

  // The script's own readings, in the order it took them: the claim paid, the purchase equipped
  // the new skin, and the tap on the first cell equipped that one.
  const std::vector<std::string> expected = {
      "pref Money=" + std::to_string(before + dayOne), "pref DailyReward=1",
      "pref Money=" + std::to_string(before + dayOne - price), "pref currentSkinName=" + boughtMesh,
      "pref currentSkinName=" + std::string(kStartingSkin)};
  EXPECT_EQ(Lines(run.out), expected);

  EXPECT_EQ(IntPref(prefs, "Money"), before + dayOne - price);
  EXPECT_EQ(TextPref(prefs, "currentSkinName"), kStartingSkin);
  EXPECT_EQ(IntPref(prefs, "DailyReward"), 1);
  // The clock starts at --now and runs on through the 1.5 s splash before the game scene's first load.
  EXPECT_EQ(TextPref(prefs, "PlayerLoginDateTime"), "2026-05-01T10:00:01Z")
      << "the calendar's cycle began as the game scene first loaded";
}

TEST(ProgressionEndToEnd, TheRandomSkinStaysUnboughtWhenShortOfMoney) {
  TempDir save("short");
  const int price = SkinsPanelHorizontal::kRandomSkinPrice;
  WritePrefs(save.path(), {{"Money", std::int64_t{price - 1}}});
  const std::filesystem::path script = save.path() / "short.script";
  WriteFile(script, R"(wait 0.5
click skinsButton
wait 0.5
click randomSkinButton
wait 0.2
expect-visible notEnoughCashImg
wait 3
expect-hidden niceButton
pref Money
quit
)");
  const RunResult run = RunCrumble(
      {"--headless", "--now", kNow, "--script", script.string(), "--save-dir", save.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "pref Money=" + std::to_string(price - 1) + "\n");
  EXPECT_TRUE(BoughtSkins(ReadPrefs(save.path())).empty());
}

}  // namespace
}  // namespace crumble::testing
